# The manuals: the man pages and their HTML from docs/man/*.md (pandoc), and the API reference
# from the public headers' comments (Doxygen). Each is built when its tool is found and said to
# be skipped otherwise; scripts/install-deps.sh installs both.
#
# Man pages go with the Tools component (share/man/man1, man5, gzip'd; their HTML in the tool's
# doc folder under man/), the API reference with Development (api/ in its doc folder).

if(VELDRA_DEBIAN)
  set(VELDRA_TOOLS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VELDRA_DEB_TOOLS})
  set(VELDRA_DEVELOPMENT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VELDRA_DEB_DEVELOPMENT})
else()
  set(VELDRA_TOOLS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/veldra)
  set(VELDRA_DEVELOPMENT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/veldra)
endif()

if(TARGET veldra)
  find_program(VELDRA_PANDOC pandoc)
  if(VELDRA_PANDOC)
    file(GLOB _veldra_man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.md)
    set(_veldra_man_outputs "")
    set(_veldra_man_html "")
    foreach(_source IN LISTS _veldra_man_sources)
      get_filename_component(_page ${_source} NAME)
      string(REGEX REPLACE "\\.md$" "" _page ${_page})  # veldra-batch.1
      string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" _section ${_page})
      string(REGEX REPLACE "\\.[0-9]$" "" _name ${_page})
      set(_man ${PROJECT_BINARY_DIR}/man/man${_section}/${_page})
      set(_html ${PROJECT_BINARY_DIR}/man/html/${_page}.html)
      # No date in the pages: two builds of one source give the same files.
      add_custom_command(OUTPUT ${_man}.gz ${_html}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/man${_section}
                ${PROJECT_BINARY_DIR}/man/html
        COMMAND ${VELDRA_PANDOC} --standalone --from markdown-smart --to man
                --metadata "footer=Veldra ${PROJECT_VERSION}" --output ${_man} ${_source}
        COMMAND gzip -9nf ${_man}
        COMMAND ${VELDRA_PANDOC} --standalone --from markdown-smart --to html5
                --lua-filter ${PROJECT_SOURCE_DIR}/docs/man/links.lua
                --metadata "title=${_name}(${_section})" --output ${_html} ${_source}
        DEPENDS ${_source} ${PROJECT_SOURCE_DIR}/docs/man/links.lua
        COMMENT "man page ${_page}" VERBATIM)
      list(APPEND _veldra_man_outputs ${_man}.gz)
      list(APPEND _veldra_man_html ${_html})
      install(FILES ${_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section} COMPONENT Tools)
    endforeach()
    add_custom_target(veldra_man ALL DEPENDS ${_veldra_man_outputs} ${_veldra_man_html})
    install(FILES ${_veldra_man_html} DESTINATION ${VELDRA_TOOLS_DOC_DIR}/man COMPONENT Tools)
  else()
    message(STATUS "pandoc not found: no man pages (scripts/install-deps.sh docs installs it)")
  endif()
endif()

find_package(Doxygen QUIET)
if(DOXYGEN_FOUND AND NOT CMAKE_CROSSCOMPILING)
  set(VELDRA_API_DOC_DIR ${PROJECT_BINARY_DIR}/docs/api)
  configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${VELDRA_API_DOC_DIR}/Doxyfile @ONLY)
  set(_veldra_api_headers ${PROJECT_SOURCE_DIR}/include/veldra/core.h ${PROJECT_SOURCE_DIR}/include/veldra/veldra.h
    ${PROJECT_SOURCE_DIR}/include/veldra/block.h ${PROJECT_SOURCE_DIR}/include/veldra/version.h)
  # Any warning (an undocumented function, parameter or member, a broken reference) fails the
  # build: the reference documents every declaration or it is not built.
  add_custom_command(OUTPUT ${VELDRA_API_DOC_DIR}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${VELDRA_API_DOC_DIR}/html
    COMMAND ${DOXYGEN_EXECUTABLE} ${VELDRA_API_DOC_DIR}/Doxyfile
    DEPENDS ${_veldra_api_headers} ${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in
            ${PROJECT_SOURCE_DIR}/docs/api/mainpage.dox
    WORKING_DIRECTORY ${VELDRA_API_DOC_DIR}
    COMMENT "API reference (Doxygen)")
  add_custom_target(veldra_api_docs ALL DEPENDS ${VELDRA_API_DOC_DIR}/html/index.html)
  install(DIRECTORY ${VELDRA_API_DOC_DIR}/html/ DESTINATION ${VELDRA_DEVELOPMENT_DOC_DIR}/api
    COMPONENT Development)
else()
  message(STATUS "doxygen not found: no API reference (scripts/install-deps.sh docs installs it)")
endif()

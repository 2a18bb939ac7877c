# Install rules, the CMake package (find_package(Veldra CONFIG) -> Veldra::VeldraDLL and
# Veldra::Core), the pkg-config files and the Linux packages (cpack: .tar.gz, and .deb split
# as a distribution splits a library: one runtime package per soname, -dev, the tools).
#
# Components: Runtime (libVeldraDLL.so.1), CoreRuntime (libveldra.so.<major>), Development
# (headers, namelinks, static libraries, CMake package, pkg-config files, API reference) and Tools
# (veldra, its man pages and their HTML).
include(CMakePackageConfigHelpers)

set(VELDRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Veldra)
# Debian packages carry their licence as /usr/share/doc/<package>/copyright and a changelog.gz
# per package instead of the plain LICENSE file; scripts/package.sh turns this on together with
# CMAKE_INSTALL_PREFIX=/usr (so GNUInstallDirs gives the multiarch library directory).
option(VELDRA_DEBIAN "Lay out the documentation files as Debian packages want them" OFF)

# Each library's package is named after its soname: libVeldraDLL.so.1 -> libveldradll1.
get_target_property(_veldra_dll_soversion VeldraDLL SOVERSION)
set(VELDRA_DEB_RUNTIME libveldradll${_veldra_dll_soversion})
set(VELDRA_DEB_CORE_RUNTIME libveldra${PROJECT_VERSION_MAJOR})
if(TARGET VeldraCore)
  get_target_property(_veldra_core_soversion VeldraCore SOVERSION)
  set(VELDRA_DEB_CORE_RUNTIME libveldra${_veldra_core_soversion})
endif()
set(VELDRA_DEB_DEVELOPMENT libveldra-dev)
set(VELDRA_DEB_TOOLS veldra)

install(TARGETS VeldraDLL EXPORT VeldraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
set(_veldra_headers ${PROJECT_SOURCE_DIR}/include/veldra/veldra.h ${PROJECT_SOURCE_DIR}/include/veldra/block.h
  ${PROJECT_SOURCE_DIR}/include/veldra/version.h)
set(_veldra_components Runtime Development)
if(TARGET VeldraCore)
  install(TARGETS VeldraCore EXPORT VeldraTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT CoreRuntime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CoreRuntime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  list(APPEND _veldra_headers ${PROJECT_SOURCE_DIR}/include/veldra/core.h)
  list(APPEND _veldra_components CoreRuntime)
endif()
foreach(_static IN ITEMS VeldraDLL_static VeldraCore_static)
  if(TARGET ${_static})
    install(TARGETS ${_static} EXPORT VeldraTargets
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  endif()
endforeach()
install(FILES ${_veldra_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/veldra COMPONENT Development)
if(TARGET veldra)
  # The tool runs on the core library. Installed anywhere, it finds the one installed beside it;
  # a distribution's package needs (and lintian allows) no search path of its own.
  if(NOT VELDRA_DEBIAN AND NOT WIN32 AND NOT APPLE)
    file(RELATIVE_PATH _veldra_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(veldra PROPERTIES INSTALL_RPATH "$ORIGIN/${_veldra_bin_to_lib}")
  endif()
  install(TARGETS veldra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  list(APPEND _veldra_components Tools)
endif()
if(WIN32)
  install(FILES ${VELDRA_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME VeldraDLL.def
    COMPONENT Development)
  foreach(_lib IN ITEMS ${VELDRA_MSVC_IMPORT_LIBRARY} ${VELDRA_CORE_MSVC_IMPORT_LIBRARY})
    install(FILES ${_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  endforeach()
  if(VELDRA_CORE_IMPORT_DEF)
    install(FILES ${VELDRA_CORE_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME veldra.def
      COMPONENT Development)
  endif()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/VeldraDocs.cmake)

install(EXPORT VeldraTargets NAMESPACE Veldra:: FILE VeldraTargets.cmake
  DESTINATION ${VELDRA_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VeldraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VeldraConfig.cmake INSTALL_DESTINATION ${VELDRA_CMAKE_DIR})
# 1.x hosts keep working with any later 1.y: the block and the exports are fixed.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VeldraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VeldraConfig.cmake ${PROJECT_BINARY_DIR}/VeldraConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/VeldraComponents.cmake
  DESTINATION ${VELDRA_CMAKE_DIR} COMPONENT Development)

# The .pc files find their prefix from where they lie, so an unpacked package works as installed.
file(RELATIVE_PATH VELDRA_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VELDRA_PC_TO_PREFIX "${VELDRA_PC_TO_PREFIX}")
set(VELDRA_PC_PREFIX "\${pcfiledir}/${VELDRA_PC_TO_PREFIX}")
if(VELDRA_DEBIAN)
  # A distribution's package lies where its prefix says.
  set(VELDRA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/veldra.pc.in ${PROJECT_BINARY_DIR}/veldra.pc @ONLY)
set(_veldra_pc_files ${PROJECT_BINARY_DIR}/veldra.pc)
if(TARGET VeldraCore AND EXISTS ${PROJECT_SOURCE_DIR}/cmake/veldra-core.pc.in)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/veldra-core.pc.in ${PROJECT_BINARY_DIR}/veldra-core.pc @ONLY)
  list(APPEND _veldra_pc_files ${PROJECT_BINARY_DIR}/veldra-core.pc)
endif()
install(FILES ${_veldra_pc_files} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

if(VELDRA_DEBIAN)
  # Each package's copyright (machine-readable, MIT is "Expat" there) and changelog.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE _veldra_license)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" _veldra_license "${_veldra_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" _veldra_license "${_veldra_license}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" _veldra_license " ${_veldra_license}")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: veldra\n\n"
    "Files: *\nCopyright: 2026 The Veldra developers\nLicense: Expat\n\n"
    "License: Expat\n${_veldra_license}")
  # SOURCE_DATE_EPOCH, when set, makes the date reproducible (scripts/package.sh sets it to the
  # commit's time): the -dev package is Multi-Arch: same, and its changelog.gz must then be the
  # same file in the builds of every architecture.
  string(TIMESTAMP _veldra_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
    "veldra (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}; the changes are listed in CHANGELOG.md of the sources.\n\n"
    " -- The Veldra developers <veldra@example.org>  ${_veldra_date}\n")
  execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on debian/changelog")
  endif()
  foreach(_component IN LISTS _veldra_components)
    if(_component STREQUAL "Runtime")
      set(_package ${VELDRA_DEB_RUNTIME})
    elseif(_component STREQUAL "CoreRuntime")
      set(_package ${VELDRA_DEB_CORE_RUNTIME})
    elseif(_component STREQUAL "Development")
      set(_package ${VELDRA_DEB_DEVELOPMENT})
    else()
      set(_package ${VELDRA_DEB_TOOLS})
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
  endforeach()
  set(_veldra_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VELDRA_DEB_DEVELOPMENT})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_veldra_doc_dir} COMPONENT Development)
else()
  set(_veldra_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/veldra)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${_veldra_doc_dir} COMPONENT Development)
endif()
# The guides and their pictures beside the README, where its links point (docs/...). Sources
# of generated manuals in docs/ subfolders are not a reader's document.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${_veldra_doc_dir}/docs COMPONENT Development
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg"
  REGEX "/docs/[^/]+/" EXCLUDE)

set(CPACK_PACKAGE_NAME veldra)
set(CPACK_PACKAGE_VENDOR "The Veldra developers")
set(CPACK_PACKAGE_CONTACT "The Veldra developers <veldra@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# cpack puts the summary before every package's description unless it is its own default text;
# each component's description below starts with its own summary line instead.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

# The .tar.gz holds everything; the .deb files one component each.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${_veldra_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://veldra.example.org")
# Depends from dpkg-shlibdeps (libc6 from the symbols the binaries use, libssl3 for the tool);
# the runtime packages say which versions hosts need (shlibs). The binaries are stripped; the
# package build keeps their debug information as separate build-id files beside the packages
# (scripts/package.sh), because cpack's own -dbgsym packages list their files under the
# staging directory in md5sums.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
# The tool needs the core library of the core's package: dpkg-shlibdeps finds it in that package's
# staging folder, and its dependency is the one the core package's shlibs states.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR}/packages/_CPack_Packages/Linux/DEB/veldra-${PROJECT_VERSION}-Linux/CoreRuntime/usr/${CMAKE_INSTALL_LIBDIR})
# The .deb files lie where their prefix says, but the .tar.gz of the same install can be
# unpacked anywhere: its .pc files find their prefix from where they lie.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackRelocatablePkgConfig.cmake)

# The loader cache is refreshed by dpkg's ldconfig trigger. cpack adds maintainer scripts that
# call ldconfig as well and has no switch to leave them out; scripts/package.sh takes them out
# of the runtime packages.
set(_veldra_ldconfig ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VELDRA_DEB_RUNTIME})
set(CPACK_DEBIAN_CORERUNTIME_PACKAGE_NAME ${VELDRA_DEB_CORE_RUNTIME})
foreach(_library_component IN ITEMS RUNTIME CORERUNTIME)
  set(CPACK_DEBIAN_${_library_component}_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_${_library_component}_PACKAGE_CONTROL_EXTRA ${_veldra_ldconfig})
  set(CPACK_DEBIAN_${_library_component}_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endforeach()
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Golf ball flight library for simulators: the five-export plug-in\nComputes a golf ball's flight from its launch and the conditions and returns\n201 points and a summary in a 5120-byte block (libVeldraDLL.so.${_veldra_dll_soversion}).")
set(CPACK_COMPONENT_CORERUNTIME_DESCRIPTION
  "Golf ball flight library for simulators: the reentrant core\nFlights, metrics, the ground phase, mouse launches, correction tables and\ntheir fit over caller-owned workspaces, from any number of threads\n(libveldra.so.${PROJECT_VERSION_MAJOR}).")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${VELDRA_DEB_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(_veldra_dev_depends "${VELDRA_DEB_RUNTIME} (= ${PROJECT_VERSION})")
if(TARGET VeldraCore)
  string(APPEND _veldra_dev_depends ", ${VELDRA_DEB_CORE_RUNTIME} (= ${PROJECT_VERSION})")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ${_veldra_dev_depends})
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Golf ball flight library for simulators: development files\nC headers, the CMake package (find_package(Veldra)), pkg-config files and\nthe static libraries.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${VELDRA_DEB_TOOLS})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
if(TARGET VeldraCore)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${VELDRA_DEB_CORE_RUNTIME} (>= ${PROJECT_VERSION})")
endif()
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "Golf ball flight from a launch: the veldra command line\nShots, mouse shots, club gapping, sweeps, plots, comparison with measured\nshots and the fit of the correction table.")
include(CPack)

# Install rules, the CMake package (find_package(Veldra CONFIG) -> Veldra::VeldraDLL and
# Veldra::Core), the pkg-config file and the Linux packages (cpack: .tar.gz and .deb).
include(CMakePackageConfigHelpers)

set(VELDRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Veldra)

install(TARGETS VeldraDLL VeldraCore EXPORT VeldraTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/veldra/veldra.h ${PROJECT_SOURCE_DIR}/include/veldra/core.h
  ${PROJECT_SOURCE_DIR}/include/veldra/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/veldra)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/veldra)
if(WIN32)
  install(FILES ${VELDRA_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME VeldraDLL.def)
  if(VELDRA_MSVC_IMPORT_LIBRARY)
    install(FILES ${VELDRA_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(FILES ${VELDRA_CORE_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(VELDRA_CORE_MSVC_IMPORT_LIBRARY)
    install(FILES ${VELDRA_CORE_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endif()

install(EXPORT VeldraTargets NAMESPACE Veldra:: FILE VeldraTargets.cmake
  DESTINATION ${VELDRA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VeldraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VeldraConfig.cmake INSTALL_DESTINATION ${VELDRA_CMAKE_DIR})
# 1.x hosts keep working with any later 1.y: the block and the exports are fixed.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VeldraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VeldraConfig.cmake ${PROJECT_BINARY_DIR}/VeldraConfigVersion.cmake
  DESTINATION ${VELDRA_CMAKE_DIR})

# The .pc file finds its prefix from where it lies, so an unpacked package works as installed.
file(RELATIVE_PATH VELDRA_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VELDRA_PC_TO_PREFIX "${VELDRA_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/veldra.pc.in ${PROJECT_BINARY_DIR}/veldra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/veldra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME veldra)
set(CPACK_PACKAGE_VENDOR "Veldra")
set(CPACK_PACKAGE_CONTACT "Veldra developers <dev@veldra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Golf ball flight library for simulators, with the veldra command line")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Computes a golf ball's flight from its launch and the conditions and returns 201 points\n and a summary in a 5120-byte block; C interface, CMake package and pkg-config file.")
include(CPack)

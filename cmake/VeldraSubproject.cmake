# Veldra added with add_subdirectory: a package configuration in the build tree, so that the
# host project's own find_package(Veldra CONFIG) takes the targets of this build (the same
# Veldra::VeldraDLL and Veldra::Core names as from an install).
include(CMakePackageConfigHelpers)
file(WRITE ${PROJECT_BINARY_DIR}/subproject/VeldraConfig.cmake
  "# Veldra from the host project's add_subdirectory: its targets already exist.\n"
  "if(NOT TARGET Veldra::VeldraDLL)\n"
  "  set(Veldra_FOUND FALSE)\n"
  "  set(Veldra_NOT_FOUND_MESSAGE \"Veldra::VeldraDLL is not defined in this project\")\n"
  "else()\n"
  "  include(\"${PROJECT_SOURCE_DIR}/cmake/VeldraComponents.cmake\")\n"
  "endif()\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/subproject/VeldraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
set(Veldra_DIR ${PROJECT_BINARY_DIR}/subproject CACHE INTERNAL "Veldra from add_subdirectory")

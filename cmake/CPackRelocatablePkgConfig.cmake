# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on each package's staged files before it packs them.
# A Debian build's .pc files name the prefix, /usr, as a distribution's must; an archive
# (.tar.gz, .zip) is unpacked wherever its user likes, so there each .pc file finds the prefix
# from its own folder instead: prefix=${pcfiledir}/../../.. for lib/<multiarch>/pkgconfig.
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|TBZ2|TXZ|TZST|TZ|ZIP|7Z)$")
  return()
endif()
file(GLOB_RECURSE _pc_files "${CPACK_TEMPORARY_DIRECTORY}/*.pc")
foreach(_pc IN LISTS _pc_files)
  get_filename_component(_pc_dir "${_pc}" DIRECTORY)
  # The archive's top folder is the prefix (cpack strips the install prefix from archives).
  file(RELATIVE_PATH _to_prefix "${_pc_dir}" "${CPACK_TEMPORARY_DIRECTORY}")
  string(REGEX REPLACE "/$" "" _to_prefix "${_to_prefix}")
  file(READ "${_pc}" _text)
  string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=\${pcfiledir}/${_to_prefix}" _text "${_text}")
  file(WRITE "${_pc}" "${_text}")
  message(STATUS "${CPACK_GENERATOR}: ${_pc} relocatable (prefix=\${pcfiledir}/${_to_prefix})")
endforeach()

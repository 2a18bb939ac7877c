# The carry correction table as a CSV file, read at configure time by the library's own parser:
# a small generator (cmake/correction_table_generator.cpp over src/table/table_csv.cpp)
# compiled for the machine that builds, also when the library is cross-compiled, so the build
# accepts and refuses exactly the files `--table` does, with the same messages. The format is
# described in src/table/table_csv.h.
#
# As a script it checks a file, or writes the built-in table's source (the web build uses it):
#   cmake -DTABLE=file.csv [-DALLOW_EXTREME=ON] -P cmake/CorrectionTable.cmake
#   cmake -DTABLE=file.csv -DOUTPUT=correction_table.cpp -P cmake/CorrectionTable.cmake
#
# The host's C++ compiler: VELDRA_HOST_CXX if set; in a native build the project's compiler;
# otherwise the first of c++, g++, clang++ on the PATH.

get_filename_component(_veldra_table_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# veldra_table_generator(<var> <work dir>): the generator's path, compiled into <work dir>
# unless a build of the same sources with the same compiler is already there.
function(veldra_table_generator out_var work_dir)
  set(root "${_veldra_table_root}")
  set(sources "${root}/cmake/correction_table_generator.cpp"
    "${root}/src/table/table_csv.cpp" "${root}/src/table/sha256.cpp"
    "${root}/src/calibration/error.cpp")
  set(headers "${root}/src/table/table_csv.h" "${root}/src/table/sha256.h"
    "${root}/src/calibration/error.h"
    "${root}/src/table/correction_table.h" "${root}/include/veldra/core.h"
    "${root}/include/veldra/block.h" "${root}/include/veldra/version.h")
  if(VELDRA_HOST_CXX)
    set(cxx "${VELDRA_HOST_CXX}")
  elseif(NOT CMAKE_SCRIPT_MODE_FILE AND NOT CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER)
    set(cxx "${CMAKE_CXX_COMPILER}")
  else()
    find_program(_veldra_host_cxx NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
    if(NOT _veldra_host_cxx)
      message(FATAL_ERROR "correction table: no C++ compiler for the build machine (set VELDRA_HOST_CXX)")
    endif()
    set(cxx "${_veldra_host_cxx}")
  endif()
  set(stamp "${cxx}")
  foreach(file IN LISTS sources headers)
    file(SHA256 "${file}" digest)
    string(APPEND stamp " ${digest}")
  endforeach()
  string(SHA256 stamp "${stamp}")
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    # A change of the parser reruns the configure step, which rebuilds the generator.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources} ${headers})
  endif()
  set(suffix "")
  if(CMAKE_HOST_WIN32)
    set(suffix ".exe")
  endif()
  set(exe "${work_dir}/correction_table_generator${suffix}")
  set(stamp_file "${work_dir}/correction_table_generator.stamp")
  if(EXISTS "${exe}" AND EXISTS "${stamp_file}")
    file(READ "${stamp_file}" old_stamp)
    if(old_stamp STREQUAL stamp)
      set(${out_var} "${exe}" PARENT_SCOPE)
      return()
    endif()
  endif()
  file(MAKE_DIRECTORY "${work_dir}")
  # Built under a name of its own and renamed, so two configure runs sharing the folder never
  # run a half-written program.
  string(RANDOM LENGTH 8 token)
  set(partial "${work_dir}/correction_table_generator-${token}${suffix}")
  execute_process(
    COMMAND "${cxx}" -std=c++17 -O1 "-I${root}/include" "-I${root}/src" ${sources} -o "${partial}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "correction table: building the generator with ${cxx} failed:\n${output}")
  endif()
  file(RENAME "${partial}" "${exe}")
  file(WRITE "${stamp_file}" "${stamp}")
  set(${out_var} "${exe}" PARENT_SCOPE)
endfunction()

# _veldra_run_table_generator(<work dir> <hash var> <error var> <allow extreme> <file> [<output> <label>])
function(_veldra_run_table_generator work_dir hash_var error_var allow_extreme file)
  veldra_table_generator(generator "${work_dir}")
  set(flags)
  if(allow_extreme)
    set(flags --allow-extreme)
  endif()
  execute_process(COMMAND "${generator}" ${flags} "${file}" ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE hash ERROR_VARIABLE error
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0)
    set(${hash_var} "${hash}" PARENT_SCOPE)
    set(${error_var} "" PARENT_SCOPE)
  else()
    set(${hash_var} "" PARENT_SCOPE)
    if(error STREQUAL "")
      set(error "${file}: the table generator failed (${result})")
    endif()
    set(${error_var} "${error}" PARENT_SCOPE)
  endif()
endfunction()

# The folder the generator is built in: the build folder's, or in script mode the output's
# folder or one in the temporary folder named after the user.
function(_veldra_table_work_dir out_var)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(dir "${PROJECT_BINARY_DIR}/table-generator")
  elseif(DEFINED OUTPUT)
    get_filename_component(dir "${OUTPUT}" DIRECTORY)
    get_filename_component(dir "${dir}/table-generator" ABSOLUTE)
  else()
    set(tmp "$ENV{TMPDIR}")
    if(tmp STREQUAL "")
      set(tmp "/tmp")
    endif()
    set(user "$ENV{USER}")
    set(dir "${tmp}/veldra-table-generator-${user}")
  endif()
  set(${out_var} "${dir}" PARENT_SCOPE)
endfunction()

# veldra_read_correction_table(<file> <hash var> <error var> [ALLOW_EXTREME]): checks a table
# file; <error var> is empty when it is valid, else the message with its line and column.
function(veldra_read_correction_table file hash_var error_var)
  cmake_parse_arguments(PARSE_ARGV 3 arg "ALLOW_EXTREME" "" "")
  _veldra_table_work_dir(work_dir)
  _veldra_run_table_generator("${work_dir}" hash error "${arg_ALLOW_EXTREME}" "${file}")
  set(${hash_var} "${hash}" PARENT_SCOPE)
  set(${error_var} "${error}" PARENT_SCOPE)
endfunction()

# veldra_generate_correction_table(<csv file> <output .cpp> <source label> [ALLOW_EXTREME]):
# the library's built-in table; sets VELDRA_TABLE_HASH in the caller. Configuring stops on a
# malformed file. The output is rewritten only when its text changes.
function(veldra_generate_correction_table file output label)
  cmake_parse_arguments(PARSE_ARGV 3 arg "ALLOW_EXTREME" "" "")
  _veldra_table_work_dir(work_dir)
  _veldra_run_table_generator("${work_dir}" hash error "${arg_ALLOW_EXTREME}" "${file}"
    "${output}" "${label}")
  if(NOT error STREQUAL "")
    message(FATAL_ERROR "correction table: ${error}")
  endif()
  set(VELDRA_TABLE_HASH "${hash}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TABLE)
  set(_veldra_extreme)
  if(ALLOW_EXTREME)
    set(_veldra_extreme ALLOW_EXTREME)
  endif()
  if(DEFINED OUTPUT)
    veldra_generate_correction_table("${TABLE}" "${OUTPUT}" built-in ${_veldra_extreme})
    message(STATUS "${OUTPUT}: ${VELDRA_TABLE_HASH}")
  else()
    veldra_read_correction_table("${TABLE}" _veldra_hash _veldra_error ${_veldra_extreme})
    if(NOT _veldra_error STREQUAL "")
      message(FATAL_ERROR "${_veldra_error}")
    endif()
    message(STATUS "${TABLE}: a valid correction table, ${_veldra_hash}")
  endif()
endif()

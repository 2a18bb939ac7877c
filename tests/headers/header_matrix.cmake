# Compiles header_check.c, which includes both public headers, under every C and C++ standard
# a host may use, warnings as errors. Arguments: -DC_COMPILER= -DCXX_COMPILER= -DINCLUDE_DIR=
# -DSOURCE= -DWORK_DIR=
set(_c_standards c89 c99 c11 c17)
set(_cxx_standards c++98 c++03 c++11 c++14 c++17 c++20)
set(_strict -pedantic-errors -Wall -Wextra -Werror -fsyntax-only)
set(_failed "")
foreach(_std IN LISTS _c_standards)
  execute_process(COMMAND ${C_COMPILER} -x c -std=${_std} ${_strict} -Wstrict-prototypes
      -Wdeclaration-after-statement -I${INCLUDE_DIR} ${SOURCE}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0)
    message(STATUS "headers compile as ${_std}")
  else()
    message(STATUS "headers FAIL as ${_std}:\n${_out}")
    list(APPEND _failed ${_std})
  endif()
endforeach()
foreach(_std IN LISTS _cxx_standards)
  execute_process(COMMAND ${CXX_COMPILER} -x c++ -std=${_std} ${_strict} -Wold-style-cast
      -I${INCLUDE_DIR} ${SOURCE}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0)
    message(STATUS "headers compile as ${_std}")
  else()
    message(STATUS "headers FAIL as ${_std}:\n${_out}")
    list(APPEND _failed ${_std})
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "public headers invalid as: ${_failed}")
endif()

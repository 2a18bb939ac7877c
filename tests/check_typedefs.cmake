# Fails unless every function the core's .def exports (DEF) has its run-time loading pointer
# type, the function's name with _fn, in the public header (HEADER); header_matrix compiles
# each against its function.
file(STRINGS ${DEF} def_lines)
file(READ ${HEADER} header)
set(missing "")
foreach(line IN LISTS def_lines)
  string(STRIP "${line}" name)
  if(name MATCHES "^veldra_[a-z0-9_]+$")
    string(FIND "${header}" "*${name}_fn)(" at)
    if(at EQUAL -1)
      list(APPEND missing ${name})
    endif()
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "no run-time loading typedef in ${HEADER} for: ${missing}")
endif()

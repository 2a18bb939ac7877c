# Fails if an object of the library holds writable data at namespace scope outside the places
# that own process-wide state by design: the exports (the workspace and block), diagnostics
# (debug switch, sink, base folder) and the random source (the generator's state). Function-
# local statics filled once, such as the spin-decay table, and their guards are allowed.
file(GLOB_RECURSE objects "${OBJECT_DIR}/*.o" "${OBJECT_DIR}/*.obj")
if(NOT objects)
  message(FATAL_ERROR "no objects under ${OBJECT_DIR}")
endif()
set(offending)
set(checked 0)
foreach(object IN LISTS objects)
  if(object MATCHES "/api/|/diag/|random_source")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND nm -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [bBdDgGsS] [^\n]+" lines "${symbols}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
    # A function-local static is named after its function: "f()::table".
    string(REPLACE "(anonymous namespace)" "{anonymous}" scoped "${name}")
    # Sanitizers add their own bookkeeping symbols beside each global.
    if(name MATCHES "^(__odr_asan|__asan_|__ubsan_|__tsan_|__sancov)" OR
       name MATCHES "^guard variable for " OR scoped MATCHES "\\)::[A-Za-z_]")
      continue()
    endif()
    list(APPEND offending "${object}: ${name}")
  endforeach()
endforeach()
if(offending)
  string(REPLACE ";" "\n  " text "${offending}")
  message(FATAL_ERROR "writable namespace-scope data outside api/, diag/ and the random source:\n  ${text}")
endif()
message(STATUS "${checked} objects hold no writable namespace-scope data")

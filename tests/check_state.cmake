# Fails if an object of src/ holds writable data at namespace scope outside VeldraDLL's
# adapter (src/dll: the exports' workspace and block, the debug switch, sink and base folder),
# the one place that owns process-wide state by design. Read-only tables (also those of
# pointers, which position-independent code keeps in .data.rel.ro) are not state; function-
# local statics filled once, such as the spin-decay table, and their guards are allowed.
file(GLOB_RECURSE objects "${OBJECT_DIR}/*.o" "${OBJECT_DIR}/*.obj")
if(NOT objects)
  message(FATAL_ERROR "no objects under ${OBJECT_DIR}")
endif()
set(offending)
set(checked 0)
foreach(object IN LISTS objects)
  if(object MATCHES "/dll/")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND objdump -t -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${object}")
  endif()
  # "offset flags O section size name": data objects in a writable section (thread-locals too).
  string(REGEX MATCHALL "[0-9a-f]+ [^\n]* (O \\.(bss|data|tbss|tdata)|\\.(tbss|tdata))[^\n]*" lines
    "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES " O \\.data\\.rel\\.ro")
      continue()
    endif()
    string(REGEX REPLACE "^[0-9a-f]+ [^.]*\\.[^ \t]+[ \t]+[0-9a-f]+ " "" name "${line}")
    string(REGEX REPLACE "^\\.hidden " "" name "${name}")
    # A function-local static is named after its function: "f()::table".
    string(REPLACE "(anonymous namespace)" "{anonymous}" scoped "${name}")
    # Sanitizers add their own bookkeeping symbols beside each global; exception handling its
    # personality reference.
    if(name MATCHES "^(__odr_asan|__asan_|__ubsan_|__tsan_|__sancov|DW\\.ref\\.)" OR
       name MATCHES "^guard variable for " OR scoped MATCHES "\\)::[A-Za-z_]")
      continue()
    endif()
    list(APPEND offending "${object}: ${name}")
  endforeach()
endforeach()
if(offending)
  string(REPLACE ";" "\n  " text "${offending}")
  message(FATAL_ERROR "writable namespace-scope data outside src/dll:\n  ${text}")
endif()
message(STATUS "${checked} objects hold no writable namespace-scope data")

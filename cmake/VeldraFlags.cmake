# Compile options of the project's own targets, set per target (nothing leaks into a host that
# links the installed library) and in each compiler's own spelling.
#
# Floating point is part of the library's contract: no contraction into fused multiply-adds, no
# fast-math, and SSE2 arithmetic on 32-bit x86 so no x87 excess precision creeps in.
# (emscripten calls its 32-bit WebAssembly target x86 too; it has no x87 to avoid.)
set(_veldra_x86_32 OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86)$" AND NOT EMSCRIPTEN)
  set(_veldra_x86_32 ON)
endif()

function(veldra_target_flags)
  foreach(target IN LISTS ARGN)
    if(MSVC)
      # /fp:precise keeps the source's operations and their order; VS 2022 contracts only
      # under /fp:contract. clang-cl takes the GCC spelling of the contraction switch too.
      target_compile_options(${target} PRIVATE /fp:precise /W4)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE /clang:-ffp-contract=off)
      endif()
      if(_veldra_x86_32)
        target_compile_options(${target} PRIVATE /arch:SSE2)
      endif()
      if(VELDRA_WERROR)
        target_compile_options(${target} PRIVATE /WX)
      endif()
    else()
      target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
      if(_veldra_x86_32)
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
      endif()
      if(VELDRA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
      endif()
    endif()
  endforeach()
endfunction()

# The sanitizers instrument the whole build, tests and tools included.
if(VELDRA_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "VELDRA_SANITIZE is for GCC and Clang")
  endif()
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(VELDRA_TSAN)
  if(VELDRA_SANITIZE OR MSVC)
    message(FATAL_ERROR "VELDRA_TSAN needs GCC or Clang and cannot be combined with VELDRA_SANITIZE")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The fuzz target: clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer over
# the library's objects.
if(VELDRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR VELDRA_SANITIZE OR VELDRA_TSAN)
    message(FATAL_ERROR "VELDRA_FUZZ needs clang (CXX=clang++) and no other sanitizer option")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

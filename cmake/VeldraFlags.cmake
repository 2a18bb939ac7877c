# Floating point is part of the library's contract: no contraction into fused multiply-adds,
# no fast-math, and SSE2 arithmetic on 32-bit x86 so no x87 excess precision creeps in.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86|AMD64|x86_64)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(VELDRA_WERROR)
  add_compile_options(-Werror)
endif()

if(VELDRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(VELDRA_TSAN)
  if(VELDRA_SANITIZE)
    message(FATAL_ERROR "VELDRA_TSAN and VELDRA_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

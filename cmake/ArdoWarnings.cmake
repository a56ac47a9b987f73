# Warnings and sanitizers for the project's own targets.
add_library(ardo_build_flags INTERFACE)
target_compile_options(ardo_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)

if(ARDO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ARDO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++, CMAKE_C_COMPILER=clang)")
  endif()
  # Coverage for the fuzzer and both sanitizers on every target of the tree;
  # each fuzz target links the fuzzer's own main (tests/fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ARDO_SANITIZE)
  # Sanitizers go on every target of the tree, dependencies built here included,
  # so that the runtime sees every allocation.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The test build: optimised for debugging (-Og keeps the instrumented code
  # fast enough while compiling about 40 % faster than -O1) and with line
  # tables only (enough for the sanitizers' and the crash reports' file:line).
  add_compile_options(-Og -g1)
  add_link_options(-fsanitize=address,undefined)
  # g++ 12 reports false "maybe uninitialized" warnings inside the standard
  # library (std::function in <regex>) when AddressSanitizer is on.
  target_compile_options(ardo_build_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
  # Every program gets the leak checker's defaults (the reason is in the
  # file), compiled once for all of them.
  add_library(ardo_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/ArdoSanitizerDefaults.cpp)
  target_sources(ardo_build_flags INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:ardo_sanitizer_defaults>>)
endif()

# Paths inside the tree are written relative to it (debug information,
# __FILE__), so a clone in another folder compiles to the same objects and
# reuses the compiler cache.
add_compile_options(
  -fdebug-prefix-map=${CMAKE_SOURCE_DIR}/=
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

# lld links the ~180 test programs three times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ARDO_HAVE_LLD)
if(ARDO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# ardo_add_test(<name> [SHARED_DISPLAY] SOURCES ... LIBS ...)
# One GoogleTest program per source folder; each test case becomes a CTest
# test. Tests that need a home folder make their own (tests/support).
# Tests see the stand-in host's internals as well as its public surface.
# SHARED_DISPLAY: the program opens no windows (nor starts windowed
# shells), so it runs on the run's display instead of an X server of its own.
find_package(GTest REQUIRED)
include(GoogleTest)

# ardo_shared_test_source(<library> <source> [LIBS...])
# A source that many test programs list is compiled once, into an object
# library (linked with LIBS for its include folders), and each program
# listing it links its object instead: the program keeps every
# implementation the source registers, as when it compiled it itself.
function(ardo_shared_test_source library source)
  get_filename_component(path "${source}" ABSOLUTE)
  add_library(${library} OBJECT "${path}")
  target_link_libraries(${library} PRIVATE ardo_test_support ardo_host_internals GTest::gtest ardo_build_flags ${ARGN})
  set_property(GLOBAL PROPERTY "ARDO_SHARED_TEST_OBJECTS:${path}" ${library})
endfunction()

# The sources as listed, those compiled once replaced by their objects.
function(ardo_test_sources out)
  set(result "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    get_property(library GLOBAL PROPERTY "ARDO_SHARED_TEST_OBJECTS:${path}")
    if(library)
      list(APPEND result "$<TARGET_OBJECTS:${library}>")
    else()
      list(APPEND result "${source}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(ardo_add_test name)
  cmake_parse_arguments(ARG "SHARED_DISPLAY" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  ardo_test_sources(sources ${ARG_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ardo_test_support ardo_host_internals GTest::gtest GTest::gmock ardo_build_flags ${ARG_LIBS})
  # A test program with windows runs on an X server of its own (and lists
  # its tests through the same door): windows of tests run side by side
  # would cover each other's pictures.
  if(NOT ARG_SHARED_DISPLAY)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/own-display.sh
      TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/own-display.sh)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing a sanitized program's tests can take long on a loaded runner.
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

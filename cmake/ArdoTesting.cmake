# ardo_add_test(<name> [SHARED_DISPLAY] SOURCES ... LIBS ... [TIMEOUT s]
#               [ISOLATED_SUITES suite...] [PROPERTIES ...])
# One GoogleTest program per source folder; each test suite becomes a CTest
# test that runs the suite's tests in one process, and each test of an
# ISOLATED_SUITES suite a CTest test of its own (cmake/ArdoListSuites.cmake).
# Tests that need a home folder make their own (tests/support).
# Tests see the stand-in host's internals as well as its public surface.
# SHARED_DISPLAY: the program opens no windows (nor starts windowed
# shells), so it runs on the run's display instead of an X server of its own.
find_package(GTest REQUIRED)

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
  cmake_parse_arguments(ARG "SHARED_DISPLAY" "TIMEOUT" "SOURCES;LIBS;PROPERTIES;ISOLATED_SUITES" ${ARGN})
  ardo_test_sources(sources ${ARG_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ardo_test_support ardo_host_internals GTest::gtest GTest::gmock ardo_build_flags ${ARG_LIBS})
  # A test program with windows runs on an X server of its own: windows of
  # tests run side by side would cover each other's pictures.
  set(launcher "")
  if(NOT ARG_SHARED_DISPLAY)
    set(launcher ${PROJECT_SOURCE_DIR}/scripts/own-display.sh)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The program's tests are listed once it is linked, in parallel with the
  # rest of the build; CTest reads the list when it starts.
  set(prefix "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  file(GENERATE OUTPUT "${prefix}-suites-config.cmake" CONTENT
"set(program [==[$<TARGET_FILE:${name}>]==])
set(launcher [==[${launcher}]==])
set(working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(isolated [==[${ARG_ISOLATED_SUITES}]==])
set(timeout ${ARG_TIMEOUT})
set(properties [==[${ARG_PROPERTIES}]==])
set(output [==[${prefix}-suites.cmake]==])
")
  add_custom_command(OUTPUT "${prefix}-suites.cmake"
    COMMAND ${CMAKE_COMMAND} -D "CONFIG=${prefix}-suites-config.cmake"
            -P ${PROJECT_SOURCE_DIR}/cmake/ArdoListSuites.cmake
    DEPENDS ${name} "${prefix}-suites-config.cmake" ${PROJECT_SOURCE_DIR}/cmake/ArdoListSuites.cmake
    COMMENT "Listing the tests of ${name}"
    VERBATIM)
  add_custom_target(${name}-suites ALL DEPENDS "${prefix}-suites.cmake")
  file(WRITE "${prefix}-include.cmake"
"if(EXISTS [==[${prefix}-suites.cmake]==])
  include([==[${prefix}-suites.cmake]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${prefix}-include.cmake")
endfunction()

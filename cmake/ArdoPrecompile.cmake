# Precompiled headers for the test build.
#
# Most of a translation unit's compile time here goes into parsing the same
# large headers again: the standard library (about 100,000 lines in nearly
# every file), GoogleTest with GoogleMock in the tests and JUCE in the user
# interface (half of the compile time of a file of ui/). Making a
# precompiled header costs about as much as parsing its headers ten times
# and loading one costs a second, so the headers are precompiled once where
# they can be shared: the product's libraries share the standard library's
# (made by `ardo_pch_std`), the test programs share it with GoogleTest's
# (made by `ardo_test_pch`), and only the large targets of which most files
# include JUCE precompile their own, with JUCE. Programs outside the tests and
# the tests' own libraries precompile theirs only when they are large.
#
# A source that defines a macro the precompiled headers read before its
# first include (JUCE_GUI_BASICS_INCLUDE_XHEADERS, say) is compiled without
# them.

option(ARDO_PRECOMPILE "Precompile the headers most files share" ON)

set(ARDO_PCH_STANDARD
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring>
  <filesystem> <fstream> <functional> <iostream> <map> <memory> <mutex>
  <optional> <set> <sstream> <string> <string_view> <thread>
  <unordered_map> <utility> <vector>)
set(ARDO_PCH_TESTING <gtest/gtest.h> <gmock/gmock.h>)
set(ARDO_PCH_JUCE <juce_gui_basics/juce_gui_basics.h>)

# The targets of which most files include JUCE, with six such files or more.
set(ARDO_PCH_JUCE_TARGETS
  ardo_common_ui ardo_ui_item_displays ardo_ui_toolkit ardo_ui_panels
  ardo_ui_properties ardo_ui_dam_ops ardo_ui_queries ArdoUI test_ui_queries)

# A target that shares no precompiled header makes its own from this many
# C++ sources on.
set(ARDO_PCH_MIN_SOURCES 10)

function(_ardo_pch_skip_redefining target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(directory ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory} OUTPUT_VARIABLE path)
    if(path MATCHES "\\.(cpp|cc|cxx)$" AND EXISTS ${path})
      file(STRINGS ${path} defines REGEX "^#define (JUCE_|_GLIBCXX_|GTEST_|GMOCK_)" LIMIT_COUNT 1)
      if(defines)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()

function(_ardo_pch_cxx_sources target out)
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(_ardo_pch_is_test target out)
  get_target_property(linked ${target} LINK_LIBRARIES)
  set(result OFF)
  if(linked AND "GTest::gtest" IN_LIST linked)
    set(result ON)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Applies the precompiled headers to every C++ target of the tree; called
# once all targets are defined.
function(ardo_precompile_headers)
  if(NOT ARDO_PRECOMPILE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(ARDO_PCH_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests)
  set(targets "")
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(below DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${below})
    get_property(own DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${own})
  endwhile()

  # The shared precompiled headers, each made with the flags of the targets
  # that use it by a target of its own.
  add_library(ardo_pch_std STATIC ${PROJECT_SOURCE_DIR}/cmake/ArdoPrecompiled.cpp)
  target_link_libraries(ardo_pch_std PRIVATE ardo_build_flags)
  target_precompile_headers(ardo_pch_std PRIVATE ${ARDO_PCH_STANDARD})
  set(test_donor "")
  if(TARGET ardo_test_pch)
    set(test_donor ardo_test_pch)
    target_precompile_headers(${test_donor} PRIVATE ${ARDO_PCH_STANDARD} ${ARDO_PCH_TESTING})
  endif()

  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR target MATCHES "^(ardo_pch_std|ardo_test_pch|ardo_juce)$" OR
       NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _ardo_pch_cxx_sources(${target} count)
    if(count EQUAL 0)
      continue()
    endif()
    _ardo_pch_is_test(${target} test)
    get_target_property(directory ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX ARDO_PCH_TESTS_DIR "${directory}" in_tests)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    set(headers ${ARDO_PCH_STANDARD})
    if(test)
      list(APPEND headers ${ARDO_PCH_TESTING})
    endif()
    if(target IN_LIST ARDO_PCH_JUCE_TARGETS)
      target_precompile_headers(${target} PRIVATE ${headers} ${ARDO_PCH_JUCE})
    elseif(test AND test_donor AND type STREQUAL "EXECUTABLE")
      target_precompile_headers(${target} REUSE_FROM ${test_donor})
    elseif(NOT in_tests AND NOT type STREQUAL "EXECUTABLE" AND visibility STREQUAL "hidden")
      # (position-independent code of the product's libraries, without the
      # tests' flags; a precompiled header brings the visibility it was made
      # with, so the host's library, which exports everything, makes its own)
      target_precompile_headers(${target} REUSE_FROM ardo_pch_std)
    elseif(count GREATER_EQUAL ARDO_PCH_MIN_SOURCES)
      target_precompile_headers(${target} PRIVATE ${headers})
    else()
      continue()
    endif()
    _ardo_pch_skip_redefining(${target})
  endforeach()
endfunction()

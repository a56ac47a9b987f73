# Precompiled headers for the test build.
#
# Most of a translation unit's compile time here goes into parsing the same
# large headers again: the standard library (about 100,000 lines in nearly
# every file), GoogleTest with GoogleMock in the tests and JUCE in the user
# interface (half of the compile time of a file of ui/). Each target with a
# few sources of its own precompiles what its files share, with its own
# flags; the test programs, most of which have one or two files, share one
# precompiled header made by a small program of their own.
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

# The targets of which most files include JUCE (and that have a few).
set(ARDO_PCH_JUCE_TARGETS
  ardo_common_ui ardo_ui_item_displays ardo_ui_toolkit ardo_ui_panels
  ardo_ui_properties ardo_ui_dam_ops ardo_ui_queries ardo_layers_ui ArdoUI
  test_ui_queries test_ui_selection_actions test_ui_widget_windows test_ui_dam
  test_ui_property_editors test_ui_item_displays test_ui_property_pages
  test_ui_tag_tasks test_ui_content_palette test_ui_widgets test_ui_panels
  test_common_ui test_request_orders)

# A target precompiles its own headers from this many C++ sources on.
set(ARDO_PCH_MIN_SOURCES 3)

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
  set(targets "")
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(below DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${below})
    get_property(own DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${own})
  endwhile()

  # The test programs' shared precompiled header, made with a test
  # program's flags by a program of its own.
  set(donor "")
  if(TARGET ardo_test_pch)
    set(donor ardo_test_pch)
    target_precompile_headers(${donor} PRIVATE ${ARDO_PCH_STANDARD} ${ARDO_PCH_TESTING})
  endif()

  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR target STREQUAL donor OR target STREQUAL "ardo_juce" OR
       NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _ardo_pch_cxx_sources(${target} count)
    if(count EQUAL 0)
      continue()
    endif()
    _ardo_pch_is_test(${target} test)
    list(FIND ARDO_PCH_JUCE_TARGETS ${target} juce)
    if(juce GREATER -1)
      set(headers ${ARDO_PCH_STANDARD})
      if(test)
        list(APPEND headers ${ARDO_PCH_TESTING})
      endif()
      target_precompile_headers(${target} PRIVATE ${headers} ${ARDO_PCH_JUCE})
    elseif(test AND donor AND type STREQUAL "EXECUTABLE")
      # (a library's position-independent code cannot use a program's)
      target_precompile_headers(${target} REUSE_FROM ${donor})
    elseif(count GREATER_EQUAL ARDO_PCH_MIN_SOURCES)
      set(headers ${ARDO_PCH_STANDARD})
      if(test)
        list(APPEND headers ${ARDO_PCH_TESTING})
      endif()
      target_precompile_headers(${target} PRIVATE ${headers})
    else()
      continue()
    endif()
    _ardo_pch_skip_redefining(${target})
  endforeach()
endfunction()

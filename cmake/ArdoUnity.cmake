# Unity builds: each target of the tree compiles its own sources in batches,
# one translation unit per batch, so the headers every file reads (the
# standard library, Boost, gSOAP's catalogue, GoogleTest, JUCE) are parsed
# and their templates generated once per batch instead of once per file.
#
# CMake's own UNITY_BUILD writes batch files that include the sources by
# absolute path, so a clone in another folder would never find them in the
# compiler cache by its direct lookup. The batch files written here include
# each source by its path inside the tree ("ui/items/ArdoItem.cpp"), found
# through -idirafter <source root>: ccache's base_dir rewrites that folder
# on the command line, so the batch files and their command lines are the
# same in every clone. -idirafter is searched last, after every other
# include folder and the system's, so no include of the sources themselves
# resolves differently.
#
# Left out of the batches, and compiled alone as before:
# - generated sources, sources outside the tree and C sources;
# - sources with options of their own (COMPILE_OPTIONS and the like);
# - sources compiled by several targets (they stay one compile each,
#   which the compiler cache shares between targets of the same flags);
# - in static libraries, sources that register implementations (below);
# - sources marked SKIP_UNITY_BUILD_INCLUSION (names that clash with
#   another source of the same target; the list is in the README);
# - targets with the property ARDO_UNITY set to OFF.
#
# ARDO_UNITY=OFF builds every source alone, as before.

include(ArdoTreeTargets)

option(ARDO_UNITY "Compile each target's sources in batches (unity build)" ON)
set(ARDO_UNITY_BATCH 8 CACHE STRING "Largest number of sources in one unity batch")


# The absolute paths of a target's listed sources (generator expressions
# left as they are).
function(_ardo_unity_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(directory ${target} SOURCE_DIR)
  set(result "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      list(APPEND result "${source}")
    else()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${directory}")
      list(APPEND result "${path}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Whether a target may put this source into a batch.
function(_ardo_unity_batchable target source out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
    return()
  endif()
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE inside)
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" NORMALIZE generated)
  if(NOT inside OR generated)
    return()
  endif()
  foreach(property GENERATED SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY
      COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_property(value SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property})
    if(value)
      return()
    endif()
  endforeach()
  get_property(language SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY LANGUAGE)
  if(language AND NOT language STREQUAL "CXX")
    return()
  endif()
  # A static library's object is linked only when a program refers to it;
  # the implementations it registers (CREATE_PMINTERFACE and the like)
  # come with it. Such a source stays an object of its own, so that a
  # batch never brings registrations into a module that did not have them.
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$")
    file(STRINGS "${source}" registers REGEX "PMINTERFACE\\(|ARDO_REGISTER_IMPLEMENTATION\\(" LIMIT_COUNT 1)
    if(registers)
      return()
    endif()
  endif()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

function(ardo_unity_build)
  if(NOT ARDO_UNITY)
    return()
  endif()
  ardo_tree_targets(targets "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")

  # How many targets compile each source.
  foreach(target IN LISTS targets)
    _ardo_unity_sources(${target} sources)
    list(REMOVE_DUPLICATES sources)
    foreach(source IN LISTS sources)
      string(MD5 key "${source}")
      if(DEFINED _ardo_unity_users_${key})
        math(EXPR _ardo_unity_users_${key} "${_ardo_unity_users_${key}} + 1")
      else()
        set(_ardo_unity_users_${key} 1)
      endif()
    endforeach()
  endforeach()

  set(folder ${PROJECT_BINARY_DIR}/unity)
  set(written "")
  foreach(target IN LISTS targets)
    get_target_property(wanted ${target} ARDO_UNITY)
    if(wanted STREQUAL "OFF" OR wanted STREQUAL "FALSE")
      continue()
    endif()
    _ardo_unity_sources(${target} sources)
    set(batchable "")
    set(kept "")
    foreach(source IN LISTS sources)
      string(MD5 key "${source}")
      _ardo_unity_batchable(${target} "${source}" ok)
      if(ok AND _ardo_unity_users_${key} EQUAL 1)
        list(APPEND batchable "${source}")
      else()
        list(APPEND kept "${source}")
      endif()
    endforeach()
    list(LENGTH batchable count)
    if(count LESS 2)
      continue()
    endif()

    # Batches of nearly equal size, none above ARDO_UNITY_BATCH.
    math(EXPR batches "(${count} + ${ARDO_UNITY_BATCH} - 1) / ${ARDO_UNITY_BATCH}")
    set(unity_sources "")
    set(index 0)
    foreach(batch RANGE 1 ${batches})
      math(EXPR end "${count} * ${batch} / ${batches}")
      math(EXPR size "${end} - ${index}")
      list(SUBLIST batchable ${index} ${size} members)
      set(index ${end})
      if(size EQUAL 1)
        list(APPEND kept ${members})
        continue()
      endif()
      set(text "// Written by the build (cmake/ArdoUnity.cmake): the sources of ${target}\n// compiled as one translation unit.\n")
      foreach(member IN LISTS members)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${member})
        string(APPEND text "#include \"${relative}\"\n")
      endforeach()
      set(file ${folder}/${target}-${batch}.cpp)
      # Rewritten only when its text changes, so configuring again
      # compiles nothing again.
      set(old "")
      if(EXISTS ${file})
        file(READ ${file} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${file} "${text}")
      endif()
      list(APPEND written ${file})
      list(APPEND unity_sources ${file})
      set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY
        COMPILE_OPTIONS -idirafter ${PROJECT_SOURCE_DIR})
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${unity_sources})
  endforeach()

  # Batch files of targets or batches that are gone.
  file(GLOB stale ${folder}/*.cpp)
  foreach(file IN LISTS stale)
    if(NOT file IN_LIST written)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()

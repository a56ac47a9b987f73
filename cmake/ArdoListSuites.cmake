# Run once a test program is linked (cmake -D CONFIG=<file> -P this file):
# lists the program's tests and writes the CTest file that runs them.
#
# Each test suite runs as one CTest test, all its tests in one process
# (--gtest_filter=Suite.*): a sanitized program's start and its leak check
# at exit, and a virtual X server for a program with windows, cost about
# half a second, more than most tests take. The suites named in the
# program's ISOLATED_SUITES rely on a fresh process for each test (a
# process-wide session, server or registration a test leaves behind): each
# of their tests runs in a process of its own, as its own CTest test.
#
# CONFIG sets: program, launcher (may be empty), working_dir, isolated (a
# list of suite names), timeout (seconds, for one test), properties (more
# test properties, as given to set_tests_properties) and output.

cmake_minimum_required(VERSION 3.25)
include("${CONFIG}")

# Listing shows no window (no X server of its own is needed) and is no test:
# the leak check at exit is left to the tests' own runs.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(
  COMMAND "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_dir}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${listing}\n${errors}")
endif()

# The listing: "Suite." at the start of a line (a comment may follow, as
# "  # TypeParam = int"), then "  Test" for each of its tests.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set("tests_${suite}" "")
  elseif(line MATCHES "^  ([^ #]+)" AND suite)
    list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
  endif()
endforeach()

function(quoted out)
  set(result "")
  foreach(argument IN LISTS ARGN)
    string(APPEND result " [==[${argument}]==]")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

quoted(command ${launcher} "${program}")
# Without the times of an earlier run, CTest starts the tests of higher
# cost first: a suite's cost is its number of tests, and a test with
# windows (the shell and its X server) counts as five, so that the long
# suites do not start last and leave the other cores idle at the end.
set(weight 1)
if(launcher)
  set(weight 5)
endif()
quoted(more ${properties})
set(script "")
set(suite_names "")
foreach(suite IN LISTS suites)
  set(tests ${tests_${suite}})
  # gtest never runs a disabled test unless asked to.
  list(FILTER tests EXCLUDE REGEX "^DISABLED_")
  if(suite MATCHES "(^|/)DISABLED_" OR NOT tests)
    continue()
  endif()
  list(FIND isolated "${suite}" alone)
  if(alone EQUAL -1)
    list(LENGTH tests count)
    # A suite has the time of its tests, but a hang must not hold the run
    # much longer than one test's time would.
    math(EXPR seconds "${timeout} * ${count}")
    math(EXPR cost "${weight} * ${count}")
    set(limit 600)
    if(timeout GREATER limit)
      set(limit ${timeout})
    endif()
    if(seconds GREATER limit)
      set(seconds ${limit})
    endif()
    string(APPEND script
      "add_test([==[${suite}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]"
      " TIMEOUT ${seconds} COST ${cost}${more})\n")
  else()
    foreach(test IN LISTS tests)
      string(APPEND script
        "add_test([==[${suite}.${test}]==]${command} [==[--gtest_filter=${suite}.${test}]==])\n"
        "set_tests_properties([==[${suite}.${test}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]"
        " TIMEOUT ${timeout} COST ${weight} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]${more})\n")
    endforeach()
  endif()
  list(APPEND suite_names "${suite}")
endforeach()

# A suite named in ISOLATED_SUITES that the program does not have is a
# mistake in the list (a suite renamed, say): say so, rather than let the
# suite run grouped unnoticed.
foreach(name IN LISTS isolated)
  list(FIND suite_names "${name}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${program} has no test suite named ${name} (ISOLATED_SUITES)")
  endif()
endforeach()

file(WRITE "${output}" "${script}")

# Registers a GoogleTest program with ctest as one test per test suite.
#
# Each ctest test runs one suite of the program in a process of its own
# (--gtest_filter=<suite>.*): a few hundred processes instead of one per test
# case, which on a small machine, and under the sanitizers, costs minutes of
# start-up alone. Cases that need a fresh process each (a death test, a case
# that leaves process-wide state behind) still get one: suites named
# *DeathTest and the suites listed in the global property
# HUVOLA_CASE_PER_PROCESS_SUITES are registered case by case; an entry
# Suite.case there gives that one case a process of its own.
#
# A failing case fails its suite's test, and ctest's output names the case
# ("[  FAILED  ] Suite.case"). A suite with a skipped case and no failure
# shows as skipped: the test mains answer 77 then (tests/support*/).
#
# Same keywords as gtest_discover_tests (as used in this tree), plus LABELS:
#   huvola_discover_tests(<target> [TEST_PREFIX p] [TEST_FILTER f]
#     [DISCOVERY_TIMEOUT s] [DISCOVERY_MODE ignored] [PROPERTIES ...] [LABELS ...])
# The program is listed when ctest starts (as DISCOVERY_MODE PRE_TEST), and
# again only after it was rebuilt.
set(HUVOLA_TEST_SUITES_SCAN "${CMAKE_CURRENT_LIST_DIR}/HuvolaTestSuitesScan.cmake")

function(huvola_discover_tests target)
  # PROPERTIES is kept for the callers' sake; its ENVIRONMENT and LABELS are
  # keywords here, so that a list of variables stays one value. SKIP_REGEX is
  # dropped: a skip shows through the exit code of the test main.
  cmake_parse_arguments(arg "" "TEST_PREFIX;TEST_FILTER;DISCOVERY_TIMEOUT;DISCOVERY_MODE"
    "PROPERTIES;ENVIRONMENT;LABELS;SKIP_REGEX" ${ARGN})
  if(arg_PROPERTIES)
    message(FATAL_ERROR "huvola_discover_tests: only ENVIRONMENT and LABELS are supported as properties")
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  get_property(own_process GLOBAL PROPERTY HUVOLA_CASE_PER_PROCESS_SUITES)
  string(MAKE_C_IDENTIFIER "${target}_${arg_TEST_PREFIX}" key)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${key}")
  string(CONCAT content
    "set(huvola_suites_exe [==[$<TARGET_FILE:${target}>]==])\n"
    "set(huvola_suites_out [==[${base}_suites.cmake]==])\n"
    "if(EXISTS \"\${huvola_suites_exe}\")\n"
    "  if(NOT EXISTS \"\${huvola_suites_out}\" OR\n"
    "     NOT \"\${huvola_suites_out}\" IS_NEWER_THAN \"\${huvola_suites_exe}\" OR\n"
    "     NOT \"\${huvola_suites_out}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(huvola_suites_prefix [==[${arg_TEST_PREFIX}]==])\n"
    "    set(huvola_suites_filter [==[${arg_TEST_FILTER}]==])\n"
    "    set(huvola_suites_timeout [==[${arg_DISCOVERY_TIMEOUT}]==])\n"
    "    set(huvola_suites_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(huvola_suites_own_process [==[${own_process}]==])\n"
    "    set(huvola_suites_environment [==[${arg_ENVIRONMENT}]==])\n"
    "    set(huvola_suites_labels [==[${arg_LABELS}]==])\n"
    "    include([==[${HUVOLA_TEST_SUITES_SCAN}]==])\n"
    "  endif()\n"
    "  include(\"\${huvola_suites_out}\")\n"
    "else()\n"
    "  add_test([==[${key}_NOT_BUILT]==] [==[${key}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# Registers a GoogleTest program with ctest: the program runs whole, as a
# developer runs it by hand, or in a few shards of it.
#
#   huvola_add_gtest_program(<target> [NAME <ctest name>] [FILTER <gtest filter>]
#     [SHARDS <n>] [COST <seconds>] [ENVIRONMENT <var=value>...] [LABELS <label>...])
#
# NAME defaults to the target's name. With SHARDS n > 1 there are n tests,
# <name>.shard<i>of<n>, each running every n-th case of the program (GoogleTest's
# own sharding, GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX): a long program is
# split so that `ctest -j` keeps every core busy to the end. COST is the
# run's time in seconds on a CI machine (the sanitizer build's), shared by the
# shards; ctest starts the costly tests first.
#
# Every program passes run whole: a case that changes process-wide state
# gives it back, and the few that need a process in which nothing ran before
# them start one of their own (tests/support_plain/own_process.h); death tests
# fork by themselves. One process per program or shard saves the start-up of
# hundreds of processes, which under the sanitizers costs minutes.
#
# A failing case fails its program's test, and ctest's output names it
# ("[  FAILED  ] Suite.case", and the list at the end of the run). A run with
# a skipped case and no failure answers 77, which ctest shows as skipped
# (tests/support*/run_all_tests.h).
function(huvola_add_gtest_program target)
  cmake_parse_arguments(arg "" "NAME;FILTER;SHARDS;COST" "ENVIRONMENT;LABELS" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "huvola_add_gtest_program(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "huvola_add_gtest_program: ${target} is not a target")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  set(command $<TARGET_FILE:${target}>)
  if(arg_FILTER)
    list(APPEND command "--gtest_filter=${arg_FILTER}")
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${arg_NAME})
    set(environment ${arg_ENVIRONMENT})
    if(arg_SHARDS GREATER 1)
      math(EXPR shard "${index} + 1")
      string(APPEND name ".shard${shard}of${arg_SHARDS}")
      list(APPEND environment GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    if(environment)
      set_property(TEST ${name} PROPERTY ENVIRONMENT ${environment})
    endif()
    if(arg_LABELS)
      set_property(TEST ${name} PROPERTY LABELS ${arg_LABELS})
    endif()
    if(arg_COST)
      math(EXPR cost "${arg_COST} / ${arg_SHARDS} + 1")
      set_property(TEST ${name} PROPERTY COST ${cost})
    endif()
  endforeach()
endfunction()

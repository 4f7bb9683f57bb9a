# Run by ctest (see HuvolaTestSuites.cmake): lists a test program's cases and
# writes one add_test per suite, or per case for the suites that need it, to
# ${huvola_suites_out}.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(_hs_filter_arg "")
if(huvola_suites_filter)
  set(_hs_filter_arg "--gtest_filter=${huvola_suites_filter}")
endif()
execute_process(
  COMMAND "${huvola_suites_exe}" --gtest_list_tests ${_hs_filter_arg}
  WORKING_DIRECTORY "${huvola_suites_workdir}"
  TIMEOUT ${huvola_suites_timeout}
  OUTPUT_VARIABLE _hs_output
  RESULT_VARIABLE _hs_result)

# Arguments go into the file in brackets, so that lists stay one value.
function(_hs_bracket out value)
  set(eq "=")
  while(value MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

_hs_bracket(_hs_exe_q "${huvola_suites_exe}")
_hs_bracket(_hs_dir_q "${huvola_suites_workdir}")
_hs_bracket(_hs_env_q "${huvola_suites_environment}")
_hs_bracket(_hs_labels_q "${huvola_suites_labels}")
set(_hs_script "")

# name: ctest name; filter: --gtest_filter; cost: cases in it; disabled: TRUE/FALSE
macro(_hs_add name filter cost disabled)
  _hs_bracket(_hs_name_q "${name}")
  _hs_bracket(_hs_filter_q "--gtest_filter=${filter}")
  string(APPEND _hs_script "add_test(${_hs_name_q} ${_hs_exe_q} ${_hs_filter_q})\n"
    "set_tests_properties(${_hs_name_q} PROPERTIES WORKING_DIRECTORY ${_hs_dir_q} SKIP_RETURN_CODE 77 COST ${cost}")
  if(NOT huvola_suites_environment STREQUAL "")
    string(APPEND _hs_script " ENVIRONMENT ${_hs_env_q}")
  endif()
  if(NOT huvola_suites_labels STREQUAL "")
    string(APPEND _hs_script " LABELS ${_hs_labels_q}")
  endif()
  if(${disabled})
    string(APPEND _hs_script " DISABLED TRUE")
  endif()
  string(APPEND _hs_script ")\n")
endmacro()

if(NOT _hs_result EQUAL 0)
  # Listing failed: one test that fails the same way, so the run goes on
  # and names the program.
  _hs_bracket(_hs_name_q "${huvola_suites_prefix}LISTING_FAILED")
  string(APPEND _hs_script "add_test(${_hs_name_q} ${_hs_exe_q} --gtest_list_tests)\n")
  file(WRITE "${huvola_suites_out}" "${_hs_script}")
  cmake_policy(POP)
  return()
endif()

# One suite's collected cases become tests.
macro(_hs_flush)
  if(NOT _hs_suite STREQUAL "")
    # The suite name without a value-parameterised instantiation in front
    # or a type index behind: Instance/Suite, Suite/0.
    string(REGEX REPLACE "^.*/" "" _hs_bare "${_hs_suite}")
    if(_hs_suite MATCHES "/[0-9]+$")
      string(REGEX REPLACE "/[0-9]+$" "" _hs_bare "${_hs_suite}")
    endif()
    set(_hs_case_wise FALSE)
    if(_hs_bare MATCHES "DeathTest$" OR _hs_bare IN_LIST huvola_suites_own_process)
      set(_hs_case_wise TRUE)
    endif()
    set(_hs_enabled 0)
    set(_hs_apart "")
    foreach(_hs_case IN LISTS _hs_cases)
      string(REGEX REPLACE "/[0-9]+$" "" _hs_bare_case "${_hs_case}")
      if(_hs_suite MATCHES "^DISABLED_" OR _hs_case MATCHES "^DISABLED_")
        _hs_add("${huvola_suites_prefix}${_hs_suite}.${_hs_case}" "${_hs_suite}.${_hs_case}" 1 TRUE)
      elseif(_hs_case_wise OR "${_hs_bare}.${_hs_bare_case}" IN_LIST huvola_suites_own_process)
        _hs_add("${huvola_suites_prefix}${_hs_suite}.${_hs_case}" "${_hs_suite}.${_hs_case}" 1 FALSE)
        string(APPEND _hs_apart ":${_hs_suite}.${_hs_case}")
      else()
        math(EXPR _hs_enabled "${_hs_enabled} + 1")
      endif()
    endforeach()
    if(_hs_enabled GREATER 0)
      set(_hs_rest "${_hs_suite}.*")
      if(NOT _hs_apart STREQUAL "")
        string(SUBSTRING "${_hs_apart}" 1 -1 _hs_apart)
        string(APPEND _hs_rest "-${_hs_apart}")
      endif()
      _hs_add("${huvola_suites_prefix}${_hs_suite}" "${_hs_rest}" ${_hs_enabled} FALSE)
    endif()
  endif()
  set(_hs_suite "")
  set(_hs_cases "")
endmacro()

set(_hs_suite "")
set(_hs_cases "")
string(REPLACE ";" "\\;" _hs_output "${_hs_output}")
string(REPLACE "\n" ";" _hs_lines "${_hs_output}")
foreach(_hs_line IN LISTS _hs_lines)
  if(_hs_line STREQUAL "" OR _hs_line MATCHES "^Running main\\(\\)")
    continue()
  endif()
  if(NOT _hs_line MATCHES "^ ")
    _hs_flush()
    string(REGEX REPLACE "\\.( +#.*)?$" "" _hs_suite "${_hs_line}")
  else()
    string(STRIP "${_hs_line}" _hs_case)
    string(REGEX REPLACE " +#.*$" "" _hs_case "${_hs_case}")
    list(APPEND _hs_cases "${_hs_case}")
  endif()
endforeach()
_hs_flush()
file(WRITE "${huvola_suites_out}" "${_hs_script}")
cmake_policy(POP)

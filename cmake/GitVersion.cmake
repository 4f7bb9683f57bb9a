# Run at every build (cmake -P): writes the source revisions of the program's
# components as a header, and rewrites it only when a value changed, so that
# an unchanged checkout recompiles nothing.
#   -DSOURCE_DIR=<checkout> -DOUTPUT=<header>
find_program(GIT_PROGRAM git)

# The seven-digit revision of the last commit touching the given paths (the
# checked-out commit when no path is given), "unknown" outside a checkout.
function(huvola_revision out)
  set(value "unknown")
  if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} log -1 --format=%H -- ${ARGN}
      RESULT_VARIABLE rc OUTPUT_VARIABLE hash ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND hash MATCHES "^[0-9a-f]+$")
      string(SUBSTRING "${hash}" 0 7 value)
    endif()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

huvola_revision(application)
huvola_revision(kv_toolkit kv_toolkit)
huvola_revision(kv_infrastructure platform cmake scripts tools)

set(text "// Written by the build (cmake/GitVersion.cmake); not kept in git.
#pragma once
#define HUVOLA_REVISION_APPLICATION \"${application}\"
#define HUVOLA_REVISION_KV_TOOLKIT \"${kv_toolkit}\"
#define HUVOLA_REVISION_KV_INFRASTRUCTURE \"${kv_infrastructure}\"
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()

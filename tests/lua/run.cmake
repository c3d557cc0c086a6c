# Runs the script host on one Lua script and checks what it did.
#   -DHOST=<quorlin-lua> -DSCRIPT=<file.lua>  the program and the script
#   -DARGS=<text>      command-line arguments (split at spaces) instead of
#                      the script's path
#   -DSTDIN=<file>     feed this file on standard input
#   -DSTATUS=<n>       expected exit status (default 0)
#   -DEXPECT=<base>    compare stdout and stderr with <base>.stdout and
#                      <base>.stderr when those files exist
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
if(DEFINED ARGS)
  separate_arguments(ARGS UNIX_COMMAND "${ARGS}")
else()
  set(ARGS ${SCRIPT})
endif()
set(input)
if(DEFINED STDIN)
  set(input INPUT_FILE ${STDIN})
endif()
execute_process(COMMAND ${HOST} ${ARGS} ${input}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(failed FALSE)
if(NOT status STREQUAL STATUS)
  message(SEND_ERROR "exit status ${status}, expected ${STATUS}")
  set(failed TRUE)
endif()
foreach(stream stdout stderr)
  if(DEFINED EXPECT AND EXISTS ${EXPECT}.${stream})
    file(READ ${EXPECT}.${stream} expected)
    if(stream STREQUAL stdout)
      set(actual "${out}")
    else()
      set(actual "${err}")
    endif()
    if(NOT actual STREQUAL expected)
      message(SEND_ERROR "${stream} differs from ${EXPECT}.${stream}:\n--- got\n${actual}--- expected\n${expected}---")
      set(failed TRUE)
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "stdout:\n${out}\nstderr:\n${err}")
endif()

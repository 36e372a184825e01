# Runs a benchmark program quickly with its output sent to a file, as a script
# or CI would, and fails if that output holds a terminal escape code.
# -DBENCH=program -DOUT=file
execute_process(COMMAND ${BENCH} --benchmark_min_time=0.001
                OUTPUT_FILE ${OUT} ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BENCH} failed (${rc}):\n${errors}")
endif()
file(READ ${OUT} text)
string(ASCII 27 esc)
string(FIND "${text}" "${esc}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${OUT} holds an escape code at offset ${at}")
endif()
if(NOT text MATCHES "\nBM_[^\n]+\n" OR NOT text MATCHES "\nratio [^\n]+")
  message(FATAL_ERROR "${OUT} holds no table row or ratio line:\n${text}")
endif()

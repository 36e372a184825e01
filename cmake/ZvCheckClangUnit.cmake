# cmake -DZV_BINARY_DIR=<build> -DZV_UNIT=<file name> -P cmake/ZvCheckClangUnit.cmake
# scripts/fuzz.sh builds everything with clang, whose include path lacks what
# only g++ searches (its own private headers). This compiles one unit of the
# ordinary build, with the build's own command line, by clang, so that a unit
# clang cannot build shows in every test run, not first on a fresh fuzzing
# machine. Skipped (77) where clang is not installed.
cmake_minimum_required(VERSION 3.20)
find_program(clang NAMES clang++)
if(NOT clang)
  message("clang++ is not installed: nothing to check")
  cmake_language(EXIT 77)
endif()
file(STRINGS ${ZV_BINARY_DIR}/compile_commands.json commands REGEX "\"command\": .*/${ZV_UNIT}\\.o -c ")
list(LENGTH commands count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${ZV_UNIT}: ${count} compile commands in ${ZV_BINARY_DIR}/compile_commands.json")
endif()
string(REGEX REPLACE "^ *\"command\": \"(.*)\",? *$" "\\1" command "${commands}")
string(REPLACE "\\\"" "\"" command "${command}")
separate_arguments(args UNIX_COMMAND "${command}")
# The build's compiler (and a launcher before it) gives way to clang; the
# object is not written.
list(POP_FRONT args)
list(FIND args "-o" at)
list(REMOVE_AT args ${at})
list(REMOVE_AT args ${at})
execute_process(COMMAND ${clang} ${args} -fsyntax-only -w WORKING_DIRECTORY ${ZV_BINARY_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clang cannot compile ${ZV_UNIT} as the build gives it")
endif()

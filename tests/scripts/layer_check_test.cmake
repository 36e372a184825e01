# cmake -DZV_CHECK_SCRIPT=<cmake/ZvCheckIncludes.cmake> -DZV_WORK_DIR=<dir> -P layer_check_test.cmake
# The include check against small source trees of its own: a sound tree passes; an
# include the library does not declare, a declared library nothing includes and an
# include against the layer order each fail, naming the unit or the CMakeLists.txt.
cmake_minimum_required(VERSION 3.20)
set(root ${ZV_WORK_DIR}/layer_check_cases)
file(REMOVE_RECURSE ${root})

set(failures 0)

# zv_case(NAME EXPECT_REGEX|"" FILE TEXT [FILE TEXT...]): writes the tree, runs the
# check on it; an empty EXPECT_REGEX means the check must pass.
function(zv_case NAME EXPECT)
  set(dir ${root}/${NAME})
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args path text)
    file(WRITE ${dir}/${path} "${text}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DZV_SOURCE_DIR=${dir} -P ${ZV_CHECK_SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps and indents a message: compare its words, one blank apart.
  string(REGEX REPLACE "[ \t\r\n]+" " " words "${err}")
  if(EXPECT STREQUAL "")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "case '${NAME}': the check failed on a sound tree:\n${err}")
      math(EXPR f "${failures} + 1")
      set(failures ${f} PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0 OR NOT words MATCHES "${EXPECT}")
    message(SEND_ERROR "case '${NAME}': expected a failure matching '${EXPECT}', got ${rc}:\n${err}")
    math(EXPR f "${failures} + 1")
    set(failures ${f} PARENT_SCOPE)
  endif()
endfunction()

# Three libraries the layer table lets assets use; units in a feature sub-folder too.
set(lower
  src/editor/CMakeLists.txt "zv_add_library(editor QT Core)"
  src/editor/UEdit.h "#pragma once"
  src/controls/CMakeLists.txt "zv_add_library(controls\n  QT Core)"
  src/controls/UCtl.h "#pragma once"
  src/platform/CMakeLists.txt "zv_add_library(platform QT Core)"
  src/platform/UPlat.h "#pragma once")

zv_case(sound ""
  ${lower}
  src/assets/CMakeLists.txt "zv_add_library(assets DEPENDS editor\n               controls QT Core)"
  src/assets/lib/UAsset.h "#pragma once\n#include <editor/UEdit.h>\n#include \"UOther.h\""
  src/assets/lib/UAsset.cpp "#include \"UAsset.h\"\n  #  include <controls/UCtl.h>\n#include <QString>")

zv_case(undeclared_include "src/assets/lib/UAsset.cpp: 'assets' includes from 'controls', which its DEPENDS"
  ${lower}
  src/assets/CMakeLists.txt "zv_add_library(assets DEPENDS editor QT Core)"
  src/assets/UAsset.h "#pragma once\n#include <editor/UEdit.h>"
  src/assets/lib/UAsset.cpp "#include \"UAsset.h\"\n#include <controls/UCtl.h>")

zv_case(declared_unused "src/assets/CMakeLists.txt: 'assets' lists 'platform' in its DEPENDS but none"
  ${lower}
  src/assets/CMakeLists.txt "zv_add_library(assets DEPENDS editor controls platform QT Core)"
  src/assets/UAsset.cpp "#include <editor/UEdit.h>\n#include <controls/UCtl.h>")

zv_case(against_layers "src/controls/UCtl.cpp: 'controls' may not include from 'assets'"
  ${lower}
  src/controls/UCtl.cpp "#include <assets/UAsset.h>"
  src/assets/CMakeLists.txt "zv_add_library(assets DEPENDS editor controls QT Core)"
  src/assets/UAsset.h "#pragma once\n#include <editor/UEdit.h>\n#include <controls/UCtl.h>")

file(REMOVE_RECURSE ${root})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the include check went wrong")
endif()

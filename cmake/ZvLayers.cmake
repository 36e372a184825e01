# The layer table: which library may call which. Calls flow downward; a lower
# layer reaches a higher one only through an interface it declares itself.
# zv_add_library refuses any DEPENDS edge that is not listed here, and the
# layer_includes test (cmake/ZvCheckIncludes.cmake) any #include under src/
# that names a library its own may not use or does not list in its DEPENDS.
set(ZV_ALLOWED_platform      "")
set(ZV_ALLOWED_foundation    platform)
set(ZV_ALLOWED_foundation_ui foundation platform)
set(ZV_ALLOWED_document      foundation platform)
set(ZV_ALLOWED_document_ui   document foundation_ui foundation platform)
set(ZV_ALLOWED_controls      foundation_ui foundation platform)
set(ZV_ALLOWED_cloud         controls document document_ui foundation_ui foundation platform)
set(ZV_ALLOWED_components    controls document document_ui foundation_ui foundation platform)
set(ZV_ALLOWED_editor        components controls document document_ui foundation_ui foundation platform)
set(ZV_ALLOWED_interactions  editor components controls document foundation_ui foundation platform)
set(ZV_ALLOWED_kinds         interactions editor components controls document foundation_ui foundation platform)
set(ZV_ALLOWED_assets        editor controls document foundation platform)
set(ZV_ALLOWED_panels        assets kinds interactions editor components controls document document_ui foundation_ui foundation platform)
set(ZV_ALLOWED_preview       panels assets kinds interactions editor components controls document document_ui foundation_ui foundation platform)
set(ZV_ALLOWED_export        panels assets kinds interactions editor components cloud controls document document_ui foundation_ui foundation platform)
set(ZV_ALLOWED_shell         export cloud preview panels assets kinds interactions editor components controls document document_ui foundation_ui foundation platform)

# Libraries that may link Qt Widgets. foundation and document stay headless so
# they can run in tools, the service and tests without a window system.
set(ZV_WIDGET_LIBRARIES foundation_ui document_ui controls components editor interactions kinds panels preview export cloud shell)

# zv_add_library(NAME [DEPENDS lib...] [QT module...] [LIBS target...] [SOURCES file...])
# Builds src/NAME as the static library zv_NAME. Without SOURCES every .cpp/.h/.qrc
# in the folder and its feature sub-folders is taken, so adding a unit needs no edit
# here. Inside the library a unit includes another by its bare name wherever it lies;
# a header that others include names a unit of another sub-folder by its path
# (<cloud/team/UTeamSync.h>), as every unit outside the library does.
function(zv_add_library NAME)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QT;LIBS;SOURCES" ${ARGN})
  if(NOT DEFINED ZV_ALLOWED_${NAME})
    message(FATAL_ERROR "Library '${NAME}' is not in the layer table (cmake/ZvLayers.cmake)")
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    list(FIND ZV_ALLOWED_${NAME} ${dep} idx)
    if(idx EQUAL -1)
      message(FATAL_ERROR "Layer violation: '${NAME}' may not depend on '${dep}'")
    endif()
  endforeach()
  list(FIND ZV_WIDGET_LIBRARIES ${NAME} widx)
  list(FIND ARG_QT Widgets wq)
  if(widx EQUAL -1 AND NOT wq EQUAL -1)
    message(FATAL_ERROR "Layer violation: '${NAME}' must not link Qt Widgets")
  endif()
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  add_library(zv_${NAME} STATIC ${srcs})
  target_include_directories(zv_${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  file(GLOB_RECURSE subdirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub IN LISTS subdirs)
    if(IS_DIRECTORY ${sub})
      target_include_directories(zv_${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${sub})
    endif()
  endforeach()
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(zv_${NAME} PUBLIC zv_${dep})
  endforeach()
  foreach(q IN LISTS ARG_QT)
    target_link_libraries(zv_${NAME} PUBLIC Qt6::${q})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(zv_${NAME} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# zv_test_debug_info(TARGET): line tables only for test code in RelWithDebInfo (a
# failing test's stack trace still names files and lines; full debug info took a
# sixth of each test source's compile time), and -O1: test code is mostly calls into
# the libraries, which keep -O2, and the optimiser's later passes were a sixth of a
# test source's compile.
function(zv_test_debug_info TARGET)
  target_compile_options(${TARGET} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1 -O1>)
endfunction()

# zv_test_folder_macros(TARGET NAME VALUE...): each NAME a string macro holding the
# folder VALUE in TARGET's sources, from a generated header every source includes
# first, not a -D on the command line. ccache checks a source whose precompiled-header
# use it cannot follow by its preprocessed text and every -D: a folder there would tell
# every clone's compile apart, while the header's macros count only where used.
function(zv_test_folder_macros TARGET)
  set(text "")
  set(args ${ARGN})
  list(GET args 0 first)
  while(args)
    list(POP_FRONT args name value)
    string(APPEND text "#define ${name} \"${value}\"\n")
  endwhile()
  set(header ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_folders/${first}.h)
  file(CONFIGURE OUTPUT ${header} CONTENT "${text}" @ONLY)
  target_compile_options(${TARGET} PRIVATE "SHELL:-include ${header}")
endfunction()

# zv_add_test_suite(NAME [LIBS target...]): one GoogleTest executable per library,
# every tests/NAME/*.cpp plus the shared main that sets up an offscreen Qt.
function(zv_add_test_suite NAME)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}/*.qrc)
  # A suite without sources would build and run a program that tests nothing.
  if(NOT srcs)
    message(FATAL_ERROR "The test suite ${NAME} has no sources in tests/${NAME}/")
  endif()
  add_executable(test_${NAME} ${srcs})
  target_link_libraries(test_${NAME} PRIVATE zv_test_main ${ARG_LIBS})
  # The state probes of every library the suite's library stands on or the suite
  # links (object libraries: only a target that names them links them in).
  foreach(layer IN ITEMS platform foundation document kinds export)
    list(FIND ZV_ALLOWED_${NAME} ${layer} idx)
    list(FIND ARG_LIBS zv_${layer} linked)
    if(TARGET zv_test_probes_${layer} AND (NAME STREQUAL layer OR idx GREATER -1 OR linked GREATER -1))
      target_link_libraries(test_${NAME} PRIVATE zv_test_probes_${layer})
    endif()
  endforeach()
  zv_test_folder_macros(test_${NAME} ZV_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/${NAME}/data"
                                      ZV_BINARY_DIR "${PROJECT_BINARY_DIR}")
  zv_test_debug_info(test_${NAME})
  # Suites that talk to the local web service need it built first.
  if(TARGET zorvane-service)
    add_dependencies(test_${NAME} zorvane-service)
  endif()
  gtest_discover_tests(test_${NAME} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The observed program: the program's start-up with the test constants on the observing platform.
# Shared by the end-to-end tests and the start-up benchmark.
if(TARGET observed_program OR NOT TARGET murel OR NOT TARGET shell_roots OR NOT MUREL_TEST_DEFINITIONS)
  return()
endif()
set(observe_cpp ${CMAKE_BINARY_DIR}/generated/observe_script.cpp)
add_custom_command(
  OUTPUT ${observe_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_LIST_DIR}/observe.js -DOUTPUT=${observe_cpp}
          -DHEADER=observe_script.h -DNAMESPACE=observed -DSYMBOL=kObserveScript
          -P ${PROJECT_SOURCE_DIR}/ui/cmake/embed_text.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/observe.js ${PROJECT_SOURCE_DIR}/ui/cmake/embed_text.cmake
  VERBATIM)
add_library(observe_script STATIC ${observe_cpp})
target_include_directories(observe_script PUBLIC ${CMAKE_CURRENT_LIST_DIR})
add_executable(observed_program ${CMAKE_CURRENT_LIST_DIR}/observed_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/observing_platform.cpp)
target_compile_definitions(observed_program PRIVATE ${MUREL_TEST_DEFINITIONS})
target_link_libraries(observed_program PRIVATE murel shell_gtk shell_roots observe_script)

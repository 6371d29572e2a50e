# The observed program: the program's start-up with the test constants on the observing platform.
# Shared by the end-to-end tests and the start-up benchmark. Its HTTPS client trusts the test CA too, so
# that it reaches the fake web application.
shell_embed_text(observe_script SYMBOL observed::kObserveScript FILE ${CMAKE_CURRENT_LIST_DIR}/observe.js)
add_executable(observed_program ${CMAKE_CURRENT_LIST_DIR}/observed_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/observing_platform.cpp)
target_compile_definitions(observed_program PRIVATE ${MUREL_TEST_DEFINITIONS})
target_link_libraries(observed_program PRIVATE murel_core shell_gtk shell_roots_test observe_script)

# The same program reporting a newer version: the release that the update cases install.
add_executable(observed_program_next ${CMAKE_CURRENT_LIST_DIR}/observed_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/observing_platform.cpp)
target_compile_definitions(observed_program_next PRIVATE ${MUREL_TEST_DEFINITIONS} MUREL_APP_VERSION="0.3.2")
target_link_libraries(observed_program_next PRIVATE murel_core shell_gtk shell_roots_test observe_script)

# Each observed build can be installed in place of the program, as the install component of its own
# name and never by a plain install: the update cases install the one into a prefix and make their
# release of the other with the release tool, which takes its artefact from `cmake --install`.
include(GNUInstallDirs)
foreach(observed observed_program observed_program_next)
  install(PROGRAMS $<TARGET_FILE:${observed}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME murel-desktop
    COMPONENT ${observed} EXCLUDE_FROM_ALL)
endforeach()

# The two programs: `murel-desktop` with the product constants of main.cpp, and `murel-desktop-test`,
# the same main.cpp built against a loopback web application origin, a test update key and the test roots.

set(MUREL_TEST_WEB_ORIGIN "https://localhost:47443" CACHE STRING "web application origin of the test program")
set(MUREL_TEST_UPDATE_ENDPOINT "https://localhost:47443/stable/{{target}}/{{arch}}/latest.json"
  CACHE STRING "update feed endpoint of the test program")

if(TARGET shell_roots)
  add_executable(murel-desktop ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(murel-desktop PRIVATE murel shell_gtk shell_roots)
endif()

# The test program's update key pair, made once per build directory; the tests sign updates with
# the secret key in MUREL_TEST_UPDATE_SECRET_KEY.
find_program(MUREL_MINISIGN minisign)
find_program(MUREL_BASE64 base64)
set(test_key_dir ${CMAKE_BINARY_DIR}/test-update-key)
if(MUREL_MINISIGN AND MUREL_BASE64 AND NOT EXISTS ${test_key_dir}/minisign.pub)
  file(MAKE_DIRECTORY ${test_key_dir})
  execute_process(
    COMMAND ${MUREL_MINISIGN} -G -W -p ${test_key_dir}/minisign.pub -s ${test_key_dir}/minisign.key
    OUTPUT_QUIET RESULT_VARIABLE key_result)
  if(NOT key_result EQUAL 0)
    message(FATAL_ERROR "minisign could not make the test update key")
  endif()
endif()
if(EXISTS ${test_key_dir}/minisign.pub)
  execute_process(COMMAND ${MUREL_BASE64} -w0 ${test_key_dir}/minisign.pub
    OUTPUT_VARIABLE test_pubkey RESULT_VARIABLE b64_result)
  set(MUREL_TEST_UPDATE_PUBLIC_KEY ${test_key_dir}/minisign.pub CACHE INTERNAL "")
  set(MUREL_TEST_UPDATE_SECRET_KEY ${test_key_dir}/minisign.key CACHE INTERNAL "")
  if(b64_result EQUAL 0)
    # The constants of the test builds, for main.cpp and for the test harnesses built like it.
    set(MUREL_TEST_DEFINITIONS
      "MUREL_WEB_ORIGIN=\"${MUREL_TEST_WEB_ORIGIN}\""
      "MUREL_UPDATE_ENDPOINT=\"${MUREL_TEST_UPDATE_ENDPOINT}\""
      "MUREL_UPDATE_PUBKEY=\"${test_pubkey}\""
      "MUREL_ALLOWED_CERTIFICATE=\"${MUREL_TEST_CERTS_DIR}/server.pem\""
      CACHE INTERNAL "")
  endif()
  if(TARGET shell_roots_test AND b64_result EQUAL 0)
    add_executable(murel-desktop-test ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_compile_definitions(murel-desktop-test PRIVATE ${MUREL_TEST_DEFINITIONS})
    target_link_libraries(murel-desktop-test PRIVATE murel shell_gtk shell_roots_test)
  endif()
else()
  message(STATUS "minisign not found: murel-desktop-test is not built")
endif()

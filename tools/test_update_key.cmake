# The test programs' update key pair, made once per build directory with minisign; the tests sign
# updates with the secret key in MUREL_TEST_UPDATE_SECRET_KEY. Also the constants of the test builds
# (MUREL_TEST_DEFINITIONS), for main.cpp and the test harnesses built like it.
set(MUREL_TEST_WEB_ORIGIN "https://localhost:47443" CACHE STRING "web application origin of the test program")
set(MUREL_TEST_UPDATE_ENDPOINT "https://localhost:47443/stable/{{target}}/{{arch}}/latest.json"
  CACHE STRING "update feed endpoint of the test program")

find_program(MUREL_MINISIGN minisign REQUIRED)
find_program(MUREL_BASE64 base64 REQUIRED)
set(test_key_dir ${CMAKE_BINARY_DIR}/test-update-key)
if(NOT EXISTS ${test_key_dir}/minisign.pub)
  file(MAKE_DIRECTORY ${test_key_dir})
  execute_process(
    COMMAND ${MUREL_MINISIGN} -G -W -p ${test_key_dir}/minisign.pub -s ${test_key_dir}/minisign.key
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${MUREL_BASE64} -w0 ${test_key_dir}/minisign.pub
  OUTPUT_VARIABLE test_pubkey COMMAND_ERROR_IS_FATAL ANY)
set(MUREL_TEST_UPDATE_PUBLIC_KEY ${test_key_dir}/minisign.pub CACHE INTERNAL "")
set(MUREL_TEST_UPDATE_SECRET_KEY ${test_key_dir}/minisign.key CACHE INTERNAL "")
set(MUREL_TEST_DEFINITIONS
  "MUREL_WEB_ORIGIN=\"${MUREL_TEST_WEB_ORIGIN}\""
  "MUREL_UPDATE_ENDPOINT=\"${MUREL_TEST_UPDATE_ENDPOINT}\""
  "MUREL_UPDATE_PUBKEY=\"${test_pubkey}\""
  "MUREL_ALLOWED_CERTIFICATE=\"${MUREL_TEST_CERTS_DIR}/server.pem\""
  CACHE INTERNAL "")

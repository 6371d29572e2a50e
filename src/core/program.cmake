# The two programs: `murel-desktop` with the product constants, and `murel-desktop-test`, the same
# main.cpp built against a loopback web application origin, a test update key and the test roots.

set(MUREL_UPDATE_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOEFGMjZBNzY2OTZFQzE5QQpSV1Nhd1c1cGRtcnlpdDN4alBWRjN2RGFETTRGcDlLNi9rUWhPaFEvZWVNNnhnZ0ZDK3lmSWh6MQo="
  CACHE STRING "update public key: Base64 text of a minisign public-key file")
set(MUREL_TEST_WEB_ORIGIN "https://localhost:47443" CACHE STRING "web application origin of the test program")
set(MUREL_TEST_UPDATE_ENDPOINT "https://localhost:47443/stable/{{target}}/{{arch}}/latest.json"
  CACHE STRING "update feed endpoint of the test program")

# murel_add_program(<name> ORIGIN <origin> ENDPOINT <url> PUBKEY <base64> ROOTS <roots library>)
function(murel_add_program name)
  cmake_parse_arguments(P "" "ORIGIN;ENDPOINT;PUBKEY;ROOTS" "" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_compile_definitions(${name} PRIVATE
    "MUREL_WEB_ORIGIN=\"${P_ORIGIN}\""
    "MUREL_UPDATE_ENDPOINT=\"${P_ENDPOINT}\""
    "MUREL_UPDATE_PUBKEY=\"${P_PUBKEY}\"")
  target_link_libraries(${name} PRIVATE murel shell_gtk ${P_ROOTS})
endfunction()

if(TARGET shell_roots)
  murel_add_program(murel-desktop
    ORIGIN "${MUREL_WEB_ORIGIN}" ENDPOINT "${MUREL_UPDATE_ENDPOINT}" PUBKEY "${MUREL_UPDATE_PUBKEY}"
    ROOTS shell_roots)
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
  if(TARGET shell_roots_test AND b64_result EQUAL 0)
    murel_add_program(murel-desktop-test
      ORIGIN "${MUREL_TEST_WEB_ORIGIN}" ENDPOINT "${MUREL_TEST_UPDATE_ENDPOINT}" PUBKEY "${test_pubkey}"
      ROOTS shell_roots_test)
  endif()
else()
  message(STATUS "minisign not found: murel-desktop-test is not built")
endif()

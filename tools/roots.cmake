# The root certificates the HTTPS client trusts, compiled in at build time.
#   shell_roots       Debian's public roots (ca-certificates, read when the program is built)
#   shell_roots_test  the same roots and the CA made by the test build (tests/fixtures/make_test_certs.sh)
# Both are OBJECT libraries defining shell::http::root_certificates(); an executable links exactly one
# of them directly (both give a duplicate symbol, none an undefined one).
#
# Run as a script (cmake -DOUTPUT=x.cpp -DBUNDLE=a.pem [-DEXTRA=b.pem] -P roots.cmake) it writes that
# source file.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${BUNDLE}" hex HEX)
  if(EXTRA)
    file(READ "${EXTRA}" extra_hex HEX)
    string(APPEND hex "0a${extra_hex}")
  endif()
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  file(WRITE "${OUTPUT}.tmp"
    "// Generated at build time from the root certificate bundle; do not edit.\n"
    "#include \"shell/roots.h\"\n\n"
    "namespace shell::http {\nnamespace {\n"
    "const char kRoots[${byte_count}] = {${bytes}};\n"
    "}  // namespace\n\n"
    "std::string_view root_certificates() { return {kRoots, sizeof kRoots}; }\n\n"
    "}  // namespace shell::http\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

set(MUREL_CA_BUNDLE /etc/ssl/certs/ca-certificates.crt CACHE FILEPATH "public root certificates compiled into the program")
if(NOT EXISTS ${MUREL_CA_BUNDLE})
  message(FATAL_ERROR "${MUREL_CA_BUNDLE} is missing: install ca-certificates")
endif()

set(roots_script ${CMAKE_CURRENT_LIST_FILE})
set(roots_dir ${CMAKE_CURRENT_BINARY_DIR}/roots)

add_custom_command(OUTPUT ${roots_dir}/roots.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${roots_dir}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${roots_dir}/roots.cpp -DBUNDLE=${MUREL_CA_BUNDLE} -P ${roots_script}
  DEPENDS ${MUREL_CA_BUNDLE} ${roots_script}
  COMMENT "Embedding the public root certificates")
add_library(shell_roots OBJECT ${roots_dir}/roots.cpp)
target_link_libraries(shell_roots PRIVATE shell_http)

# The test certificates: a test CA with a server certificate for localhost / 127.0.0.1 / ::1, and a
# second CA (never trusted) with its own server certificate.
set(MUREL_TEST_CERTS_DIR ${CMAKE_BINARY_DIR}/test-certs CACHE INTERNAL "test CA and server certificates")
set(test_cert_script ${PROJECT_SOURCE_DIR}/tests/fixtures/make_test_certs.sh)
set(test_cert_files ca.pem ca-trusted.pem server.pem server.key other-ca.pem other-server.pem other-server.key)
list(TRANSFORM test_cert_files PREPEND ${MUREL_TEST_CERTS_DIR}/ OUTPUT_VARIABLE test_cert_paths)
add_custom_command(OUTPUT ${test_cert_paths}
  COMMAND bash ${test_cert_script} ${MUREL_TEST_CERTS_DIR}
  DEPENDS ${test_cert_script}
  COMMENT "Making the test CA and server certificates")
add_custom_target(murel_test_certs DEPENDS ${test_cert_paths})

add_custom_command(OUTPUT ${roots_dir}/roots_test.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${roots_dir}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${roots_dir}/roots_test.cpp -DBUNDLE=${MUREL_CA_BUNDLE}
          -DEXTRA=${MUREL_TEST_CERTS_DIR}/ca.pem -P ${roots_script}
  DEPENDS ${MUREL_CA_BUNDLE} ${MUREL_TEST_CERTS_DIR}/ca.pem ${roots_script}
  COMMENT "Embedding the public root certificates and the test CA")
add_library(shell_roots_test OBJECT ${roots_dir}/roots_test.cpp)
target_link_libraries(shell_roots_test PRIVATE shell_http)
add_dependencies(shell_roots_test murel_test_certs)

// The HTTPS stack is loaded by the client's first request, not when the client is built at start-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace murel::testing {
namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(library) != std::string::npos;
}

// What a fresh process sees, step by step; its exit code names the first step that went wrong. (Only
// libcurl is looked for: the test's own TLS server links OpenSSL.)
[[noreturn]] void first_request_in_a_fresh_process() {
  if (mapped("libcurl")) std::_Exit(2);
  auto client = make_client();
  if (mapped("libcurl")) std::_Exit(3);
  // Made only now: its OpenSSL calls go through the same loading as the client's.
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  auto response = client.send(shell::http::Request{"GET", server.url("/api/session"), {}, ""});
  if (!response || response->status() != 200 || read_all(*response) != "{}") std::_Exit(4);
  if (!mapped("libcurl.so")) std::_Exit(5);
  std::_Exit(0);
}

TEST(HttpClientLibraries, ComeWithTheFirstRequestNotWithTheClient) {
  // Run anew from exec: the other cases of this program may have loaded them already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(first_request_in_a_fresh_process(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace murel::testing

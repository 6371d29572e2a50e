// The product's root set: Debian's public roots, and not the test CA that test builds add.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/roots.h"
#include "test_support.h"

namespace murel::testing {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProductRoots, HoldThePublicRootsButNotTheTestCa) {
  const std::string_view roots = shell::http::root_certificates();
  EXPECT_EQ(roots, read_file("/etc/ssl/certs/ca-certificates.crt"));
  const std::string test_ca = read_file(certs_dir() + "/ca.pem");
  ASSERT_FALSE(test_ca.empty());
  EXPECT_EQ(roots.find(test_ca), std::string_view::npos);
}

TEST(ProductRoots, RefuseTheTestServer) {
  TlsServer server(certs_dir(), answer_with(http_answer(200, "{}")));
  auto response = make_client().send(shell::http::Request{"GET", server.url("/"), {}, ""});
  EXPECT_FALSE(response);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace murel::testing

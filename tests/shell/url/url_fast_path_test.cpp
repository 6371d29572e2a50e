// The one-pass path for http(s) addresses already in normal form against the state machine: the
// addresses it must take give the very same URL, and every near miss, each one byte or one rule away
// from normal form, gives through Url::parse what the state machine gives (or fails as it fails), with
// and without a base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/url.h"
#include "two_parsers.h"

namespace {

using shell::Url;
using url_test::fast_path;
using url_test::state_machine;

const Url& base_url() {
  static const Url base = *state_machine("https://base.example/dir/file?q#f", nullptr);
  return base;
}

// Url::parse and the state machine alone agree on `input`, alone and against a base.
void expect_same_as_state_machine(const std::string& input) {
  SCOPED_TRACE(input);
  for (const Url* base : {static_cast<const Url*>(nullptr), &base_url()}) {
    const auto expected = state_machine(input, base);
    const auto actual = Url::parse(input, base);
    ASSERT_EQ(actual.ok(), expected.has_value()) << (base ? "with a base" : "alone");
    if (expected) EXPECT_EQ(url_test::url_difference(*actual, *expected), "");
  }
}

TEST(UrlFastPath, TakesAddressesInNormalFormAndGivesTheStateMachinesUrl) {
  const std::vector<std::string> inputs = {
      "https://workspaces.murel-financas.example.com/api/document?id=42#top",
      "https://workspaces.murel-financas.example.com/app",
      "https://workspaces.murel-financas.example.com/desktop/devices",
      "http://localhost/",
      "http://localhost:8080/",
      "https://a.example:8443/x",
      "https://a.example:0/",
      "https://a.example:65535/",
      "http://a.example:443/",  // another scheme's default port is kept
      "https://a.example:80/",
      "https://a.example/?",
      "https://a.example/#",
      "https://a.example/?#",
      "https://a.example/#a?b#c",  // "?" and "#" are plain bytes in a fragment
      "https://a.example/p?a=b?c",
      "https://a.example/p?q=%20a&b=c\\d`{}^|",  // the query set leaves these as they are
      "https://a.example/p#%41\\'{}|",           // and the fragment set these
      "https://a.example/|!$&()*+,;=:@~_",
      "https://a.example//double//slash/",
      "https://a.example/.../..a/a../.a/a.",  // dots that are not dot segments
      "https://-a-.b-c.example/",
      "https://a.b1/",  // a last label with digits that does not begin with one
      "https://a..example/",
      "https://.a.example/",
      "https://a/",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    const auto fast = fast_path(input);
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(fast->href(), input);
    const auto full = state_machine(input, nullptr);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(url_test::url_difference(*fast, *full), "");
    expect_same_as_state_machine(input);
  }
}

TEST(UrlFastPath, NearMissesGiveTheStateMachinesResult) {
  using namespace std::string_literals;
  const std::vector<std::string> inputs = {
      // upper case in the scheme or the host, other schemes, no authority
      "HTTPS://a.example/",
      "Http://a.example/",
      "https://A.example/",
      "https://a.Example/",
      "wss://a.example/",
      "ftp://a.example/",
      "https:a.example/",
      "https:/a.example/",
      "https:///a.example/",
      "https:\\\\a.example/",
      "https:/\\a.example/",
      "https://\\a.example/",
      "https://",
      "https:///",
      "https://:443/",
      // credentials
      "https://user@a.example/",
      "https://user:pw@a.example/",
      "https://a.example:80@b.example/",
      "https://@a.example/",
      // nothing after the host: the path "/" is added
      "https://a.example",
      "https://a.example?x",
      "https://a.example#x",
      "https://a.example:8443",
      "https://a.example:8443?x",
      // ports: default, leading zeros, empty, too large, not digits
      "https://a.example:443/",
      "http://a.example:80/",
      "https://a.example:0443/",
      "https://a.example:08443/",
      "https://a.example:00/",
      "https://a.example:/",
      "https://a.example:65536/",
      "https://a.example:99999999/",
      "https://a.example:1a/",
      "https://a.example:+1/",
      "https://a.example::1/",
      // hosts that read as IPv4 addresses, a trailing dot, IDNA labels, other bytes
      "https://a.1/",
      "https://1.2.3.4/",
      "https://a.0x1f/",
      "https://a.0x/",
      "https://example.09/",
      "https://a.08/",
      "https://0/",
      "https://1.2.3.4./",
      "https://a.0x./",
      "https://a.example./",
      "https://a.example../",
      "https://./",
      "https://xn--nxasmq6b.example/",
      "https://a.xn--p1ai/",
      "https://xn--/",
      "https://a_b.example/",
      "https://a%2eexample/",
      "https://[::1]/",
      "https://a.example\\x",
      "https://\xC3\xA1.example/",
      // dot segments, plain and encoded, anywhere in the path
      "https://a.example/./x",
      "https://a.example/../x",
      "https://a.example/x/..",
      "https://a.example/x/.",
      "https://a.example/.",
      "https://a.example/..",
      "https://a.example/x/%2e/y",
      "https://a.example/%2E%2e/",
      "https://a.example/.%2E?x",
      "https://a.example/x/..#f",
      // backslashes and bytes a set encodes
      "https://a.example/a\\b",
      "https://a.example/a b",
      "https://a.example/\"",
      "https://a.example/<>",
      "https://a.example/`",
      "https://a.example/{",
      "https://a.example/^",
      "https://a.example/%41",
      "https://a.example/?'",
      "https://a.example/?\"",
      "https://a.example/?<",
      "https://a.example/?a b",
      "https://a.example/#\"",
      "https://a.example/#<",
      "https://a.example/#`",
      "https://a.example/#a b",
      "https://a.example/\xC3\xA1",
      "https://a.example/?\xC3\xA1",
      "https://a.example/#\x7F",
      "https://a.example/\xFF",
      // controls, spaces, tabs and newlines anywhere
      " https://a.example/",
      "https://a.example/ ",
      "\x01https://a.example/",
      "https://a.example/\x1F",
      "https://a.example/\n",
      "ht\ttps://a.example/",
      "https://a.\nexample/",
      "https://a.example/p\r?q",
      "https://a.example/\0x"s,
      "https://a.example/?\0"s,
  };
  for (const auto& input : inputs) expect_same_as_state_machine(input);
}

}  // namespace

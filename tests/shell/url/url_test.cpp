// What the rest of the program reads from a parsed address, beyond what the conformance data pins:
// the raw component getters (null versus empty), the origin forms the checks compare, and input that
// is not valid UTF-8.
#include "shell/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using shell::Url;

Url parse_ok(std::string_view text, const Url* base = nullptr) {
  auto url = Url::parse(text, base);
  EXPECT_TRUE(url.ok()) << text;
  return url.ok() ? url.value() : Url();
}

TEST(UrlComponents, GettersOfAFullAddress) {
  const Url url = parse_ok("HTTPS://User:Pa%20ss@Workspaces.Example.COM:8443/api/document?id=1#top");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "User");
  EXPECT_EQ(url.password(), "Pa%20ss");
  EXPECT_TRUE(url.has_host());
  EXPECT_EQ(url.host(), "workspaces.example.com");
  EXPECT_EQ(url.port(), std::optional<uint16_t>(8443));
  EXPECT_EQ(url.path(), "/api/document");
  EXPECT_FALSE(url.has_opaque_path());
  EXPECT_EQ(url.query(), std::optional<std::string_view>("id=1"));
  EXPECT_EQ(url.fragment(), std::optional<std::string_view>("top"));
  EXPECT_EQ(url.origin(), "https://workspaces.example.com:8443");
}

TEST(UrlComponents, NullAndEmptyQueryAndFragmentDiffer) {
  const Url none = parse_ok("https://a.example/p");
  EXPECT_EQ(none.query(), std::nullopt);
  EXPECT_EQ(none.fragment(), std::nullopt);

  const Url empty = parse_ok("https://a.example/p?#");
  EXPECT_EQ(empty.query(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty.fragment(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty.search(), "");
  EXPECT_EQ(empty.hash(), "");
  EXPECT_EQ(empty.href(), "https://a.example/p?#");
}

TEST(UrlComponents, DefaultPortIsDroppedAndCountsAsNone) {
  struct Case {
    const char* input;
    std::optional<uint16_t> port;
    const char* origin;
  };
  const Case cases[] = {
      {"https://a.example:443/", std::nullopt, "https://a.example"},
      {"https://a.example:0443/", std::nullopt, "https://a.example"},
      {"http://a.example:80/", std::nullopt, "http://a.example"},
      {"http://a.example:443/", 443, "http://a.example:443"},
      {"https://a.example:80/", 80, "https://a.example:80"},
      {"wss://a.example:443/", std::nullopt, "wss://a.example"},
      {"shell://localhost:443/", 443, "null"},
  };
  for (const auto& c : cases) {
    const Url url = parse_ok(c.input);
    EXPECT_EQ(url.port(), c.port) << c.input;
    EXPECT_EQ(url.origin(), c.origin) << c.input;
  }
}

TEST(UrlComponents, HostsOfTheLocalOriginsAndOfAddressesWithoutOne) {
  const Url local = parse_ok("shell://localhost/index.html");
  EXPECT_EQ(local.scheme(), "shell");
  EXPECT_TRUE(local.has_host());
  EXPECT_EQ(local.host(), "localhost");

  const Url local_http = parse_ok("http://Shell.Localhost/");
  EXPECT_EQ(local_http.scheme(), "http");
  EXPECT_EQ(local_http.host(), "shell.localhost");

  const Url data = parse_ok("data:text/html,<p>hi</p>");
  EXPECT_FALSE(data.has_host());
  EXPECT_EQ(data.host(), "");
  EXPECT_TRUE(data.has_opaque_path());
  EXPECT_EQ(data.path(), "text/html,<p>hi</p>");

  const Url link = parse_ok("murel-desktop://close/abc/allow");
  EXPECT_EQ(link.host(), "close");
  EXPECT_EQ(link.path(), "/abc/allow");

  // A path that starts with an empty segment gets "/." in the address but not in the path.
  const Url dotted = parse_ok("web:/.//p");
  EXPECT_FALSE(dotted.has_host());
  EXPECT_EQ(dotted.href(), "web:/.//p");
  EXPECT_EQ(dotted.path(), "//p");
  EXPECT_EQ(parse_ok(dotted.href()).href(), dotted.href());
}

TEST(UrlOrigin, BlobTakesTheOriginOfAWebAddressInside) {
  struct Case {
    const char* input;
    const char* origin;
  };
  const Case cases[] = {
      {"blob:https://workspaces.example.com/8e0b-4c21", "https://workspaces.example.com"},
      {"blob:https://workspaces.example.com:443/x", "https://workspaces.example.com"},
      {"blob:http://127.0.0.1:8080/x", "http://127.0.0.1:8080"},
      {"blob:shell://localhost/x", "null"},
      {"blob:file:///tmp/x", "null"},
      {"blob:ftp://host/x", "null"},
      {"blob:blob:https://a.example/x", "null"},
      {"blob:not an address", "null"},
      {"file:///tmp/x", "null"},
      {"https://[::1]:8443/", "https://[::1]:8443"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ok(c.input).origin(), c.origin) << c.input;
}

TEST(UrlParse, FailureTextAndRelativeInputWithoutBase) {
  for (const char* input :
       {"", "/app", "https://", "https://a b/", "http://[::1/", "https://a.example:65536/"}) {
    auto url = Url::parse(input);
    ASSERT_FALSE(url.ok()) << input;
    EXPECT_EQ(url.error(), "Endereço inválido.");
  }
}

TEST(UrlParse, ResolvesAgainstABase) {
  const Url base = parse_ok("https://workspaces.example.com/app/tax/list?x=1#f");
  EXPECT_EQ(parse_ok("../document?id=2", &base).href(), "https://workspaces.example.com/app/document?id=2");
  EXPECT_EQ(parse_ok("//other.example/p", &base).href(), "https://other.example/p");
  EXPECT_EQ(parse_ok("#g", &base).href(), "https://workspaces.example.com/app/tax/list?x=1#g");
  EXPECT_EQ(parse_ok("", &base).href(), "https://workspaces.example.com/app/tax/list?x=1");
}

TEST(UrlParse, InvalidUtf8IsReadAsReplacementCharacters) {
  struct Case {
    std::string input;
    const char* href;
  };
  const Case cases[] = {
      // A lone continuation byte and a truncated sequence each become one U+FFFD.
      {"https://a.example/\x80x", "https://a.example/%EF%BF%BDx"},
      {"https://a.example/\xE2\x82", "https://a.example/%EF%BF%BD"},
      // A tab inside a broken sequence does not join its halves.
      {"https://a.example/\xE2\x82\t\xAC", "https://a.example/%EF%BF%BD%EF%BF%BD"},
      // Overlong and surrogate encodings are invalid.
      {"https://a.example/?\xC0\xAF", "https://a.example/?%EF%BF%BD%EF%BF%BD"},
      {"https://a.example/#\xED\xA0\x80", "https://a.example/#%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      // Valid multi-byte text is kept as it is.
      {"https://a.example/\xE2\x82\xAC", "https://a.example/%E2%82%AC"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ok(c.input).href(), c.href);

  // In a host the replacement character is not a valid domain code point.
  EXPECT_FALSE(Url::parse("https://a\xFF.example/").ok());
  EXPECT_FALSE(Url::parse("https://a%FF.example/").ok());
}

TEST(UrlParse, EmbeddedNulBytesAreNeverCutShort) {
  using namespace std::string_literals;
  EXPECT_FALSE(Url::parse("https://\xC3\xBC\0.example/"s).ok());
  EXPECT_FALSE(Url::parse("https://\xC3\xBC%00.example/"s).ok());
  EXPECT_EQ(parse_ok("https://a.example/\0x"s).href(), "https://a.example/%00x");
}

// Hosts as UTS #46 gives them with the URL standard's options: nontransitional, bidi and joiner rules
// on, hyphen and DNS length rules off, forbidden code points looked for after the mapping.
TEST(UrlHost, DomainsAreMappedAsTheEngineMapsThem) {
  struct Case {
    std::string input;
    std::optional<std::string> host;  // none: the address is refused
  };
  const std::string long_label(70, 'a');
  const std::vector<Case> cases = {
      {"https://<\xCC\xB8/", "xn--gdh"},                      // "<" + U+0338 composes to U+226E
      {"https://%3C%CC%B8/", "xn--gdh"},                      // the same, percent-encoded
      {"https://<b/", std::nullopt},                          // a forbidden code point that stays one
      {"https://\xE2\x98\x83.example/", "xn--n3h.example"},   // a symbol IDNA2008 disallows
      {"https://fa\xC3\x9F.example/", "xn--fa-hia.example"},  // nontransitional: sharp s kept
      {"https://\xEF\xBC\xA1.example/", "a.example"},         // full-width letter mapped
      {"https://-a-.example/", "-a-.example"},                // hyphens unchecked
      {"https://ab--c.\xC3\xBC/", "ab--c.xn--tda"},
      {"https://a..\xC3\xBC/", "a..xn--tda"},                             // empty labels allowed
      {"https://" + long_label + ".\xC3\xBC/", long_label + ".xn--tda"},  // no length rule
      {"https://\xD7\x90"
       "a.example/",
       std::nullopt},  // Hebrew and Latin in one label: bidi rule
      {"https://a\xE2\x80\x8D"
       "b.example/",
       std::nullopt},                                   // a joiner outside its context
      {"https://\xEF\xBF\xBD.example/", std::nullopt},  // U+FFFD is disallowed
      {"https://%FF.example/", std::nullopt},           // decodes to invalid UTF-8
      {"https://\xC3\xBC\xE2\x80\xA8.example/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = Url::parse(c.input);
    if (!c.host) {
      EXPECT_FALSE(url.ok()) << url->href();
      continue;
    }
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->host(), *c.host);
  }
}

}  // namespace

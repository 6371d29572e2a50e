// The local page server: exact bytes, media types, the policy header with the script hashes.
#include "shell/local_pages.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "shell_test_text.h"

namespace {

std::string fixture(const std::string& name) {
  // Read in binary mode so the comparisons are byte-exact. A file that cannot be opened yields an
  // empty string.
  std::ifstream in(std::string(SHELL_TEST_FIXTURE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the value of the first header with exactly this name, or an empty string when there is
// none.
std::string header(const shell::LocalResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "";
}

// Builds a CSP hash source: SHA-256 of the bytes, then standard padded base64 wrapped as
// 'sha256-…'. The 32-byte digest gives 44 base64 characters, and the buffer size from
// sodium_base64_ENCODED_LEN also counts the terminator.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

class LocalPages : public ::testing::Test {
 protected:
  // Each test gets its own freshly started app, so pages served in one test leave nothing behind
  // for another.
  shell_test::TestApp t{shell::Builder()};
};

TEST_F(LocalPages, ServeTheExactBytesWithTheirMediaType) {
  struct Case {
    const char* path;
    const char* file;
    const char* type;
  };
  for (const Case& c :
       {Case{"/index.html", "index.html", "text/html"}, Case{"/app.js", "app.js", "text/javascript"},
        Case{"/style.css", "style.css", "text/css"}}) {
    shell::LocalResponse response = t.control.serve(c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.body, fixture(c.file)) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
  }
}

TEST_F(LocalPages, HtmlCarriesThePolicyWithTheScriptHashOfTheServedScript) {
  std::string hash = sha256_source(t.control.serve("/app.js").body);
  // 8 characters of "'sha256-", plus 44 base64 characters, plus the closing quote, makes 53.
  ASSERT_EQ(hash.size(), 53u);
  // The served script's hash is added to script-src. The other directives of the configured policy
  // stay as written.
  EXPECT_EQ(header(t.control.serve("/index.html"), "Content-Security-Policy"),
            "default-src 'none'; script-src 'self' " + hash + "; style-src 'self'; connect-src ipc:");
  // The configured policy stays as written, however often pages are served.
  t.control.serve("/index.html");
  // The hashes go into each response only, so the stored policy is unchanged after repeated
  // serving.
  EXPECT_EQ(t.handle().context().config.security.csp, shell_test::kPolicy);
  for (const char* other : {"/app.js", "/style.css"}) {
    // Only the HTML page carries the policy header. Scripts and stylesheets come with no headers
    // at all.
    EXPECT_TRUE(t.control.serve(other).headers.empty()) << other;
  }
}

TEST_F(LocalPages, AnswerNotFoundForAnyPathThatIsNotExactlyAnEntry) {
  // Lookup is exact and case-sensitive. A missing leading slash, a trailing or doubled slash, or a
  // changed extension all miss.
  for (const char* path :
       {"", "/", "index.html", "/INDEX.html", "/index.html/", "//index.html", "/index.htm", "/nope.js"}) {
    shell::LocalResponse response = t.control.serve(path);
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_TRUE(response.body.empty()) << path;
    EXPECT_TRUE(response.headers.empty()) << path;
  }
}

TEST(EmbeddedText, HoldsTheFileExactBytes) {
  // The embedded text must match the file read in binary, compared both as bytes and by length.
  EXPECT_EQ(shell_test::kAppScript, fixture("app.js"));
  EXPECT_EQ(shell_test::kAppScript.size(), fixture("app.js").size());
}

TEST(PageTable, HashesJoinTheGlobalListAndThePageOwnListAndCorruptEntriesAreNotServed) {
  const uint8_t garbage[] = {0x1b, 0xff, 0xff, 0x00};
  // get treats this entry like an absent path: it returns nothing.
  const shell::PageEntry entries[] = {{"/broken.html", garbage}};
  shell::PageTable table{entries, {"'sha256-g'"}, {"'sha256-s'"}, {{"/a.html", {"'sha256-a'"}}}};
  // A page's hashes are the global list followed by the page's own list. The second list given to
  // the table does not appear in hashes.
  EXPECT_EQ(table.hashes("/a.html"), (std::vector<std::string>{"'sha256-g'", "'sha256-a'"}));
  // A page with no list of its own gets only the global hashes.
  EXPECT_EQ(table.hashes("/b.html"), std::vector<std::string>{"'sha256-g'"});
  EXPECT_FALSE(table.get("/broken.html").has_value());
  EXPECT_FALSE(table.get("/missing.html").has_value());
}

TEST(PolicyWithHashes, AddsSourcesToTheirDirectivesOnly) {
  struct Case {
    const char* policy;
    std::vector<std::string> scripts, styles;
    const char* expected;
  };
  // Empty lists leave the policy unchanged. Hashes are appended to an existing directive. A
  // directive whose name merely starts like script-src does not match, so a new script-src is
  // added. A missing style-src is appended. Surrounding whitespace and empty directives are
  // dropped, while spacing inside a directive stays.
  const std::vector<Case> cases = {
      {"default-src 'none'; script-src 'self'", {}, {}, "default-src 'none'; script-src 'self'"},
      {"script-src 'self'; style-src 'self'",
       {"'h1'", "'h2'"},
       {"'s1'"},
       "script-src 'self' 'h1' 'h2'; style-src 'self' 's1'"},
      // A directive whose name only begins like script-src is left alone.
      {"script-src-elem 'self'", {"'h1'"}, {}, "script-src-elem 'self'; script-src 'h1'"},
      {"default-src 'none'", {}, {"'s1'"}, "default-src 'none'; style-src 's1'"},
      {" script-src  'self' ;;", {"'h1'"}, {}, "script-src  'self' 'h1'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::policy_with_hashes(c.policy, c.scripts, c.styles), c.expected) << c.policy;
  }
}

}  // namespace

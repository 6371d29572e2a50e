/*
 * Tests the update feed: semantic-version ordering through compare, parse_feed's acceptance and
 * refusal of feed bodies, newer_release's choice against an installed version, and feed_url's
 * placeholder filling. Every refusal must start with the Portuguese message about the update
 * server. SemVer values come from the version helper, which assumes its text parses.
 */
#include "updater/feed.h"

#include <gtest/gtest.h>

#include <string>

namespace shell::updater {
namespace {

// Dereferences the parse result, so it is used only with texts the cases expect to be valid.
SemVer version(const char* text) { return *SemVer::parse(text); }

TEST(VersionOrder, FollowsSemanticVersioning) {
  // a, b, expected sign of compare(a, b)
  const struct {
    const char* a;
    const char* b;
    // Only the sign of the expected order matters, never its size.
    int order;
  } cases[] = {
      {"0.3.1", "0.3.1", 0},
      {"0.3.2", "0.3.1", 1},
      {"0.4.0", "0.3.9", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.3.10", "0.3.9", 1},                     // numbers, not text
      {"0.3.1", "0.3.1-rc.1", 1},                 // a release is above its pre-releases
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},       // a longer list with the same start is above
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric below alphanumeric
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},      // numeric identifiers by value
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0+build.1", "1.0.0+build.2", 0},  // build metadata has no precedence
      {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
  };
  for (const auto& c : cases) {
    int order = compare(version(c.a), version(c.b));
    // Reduces compare's result to -1, 0 or 1, so a compare that returns 7 counts as 1.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, and equal versions must stay at 0 both ways.
    EXPECT_EQ(-((order > 0) - (order < 0)),
              (compare(version(c.b), version(c.a)) > 0) - (compare(version(c.b), version(c.a)) < 0));
  }
}

// A feed that has every field parse_feed reads, each a non-empty string and the url https.
constexpr char kGood[] =
    R"({"version":"0.4.0","url":"https://updates.example.com/releases/program-0.4.0","signature":"c2ln",)"
    R"("notes":"Novidades","pub_date":"2025-01-31T12:00:00Z"})";

TEST(Feed, ReadsTheRelease) {
  auto release = parse_feed(kGood);
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release->version_text, "0.4.0");
  EXPECT_EQ(release->url, "https://updates.example.com/releases/program-0.4.0");
  EXPECT_EQ(release->signature, "c2ln");
  EXPECT_EQ(release->notes, "Novidades");
  EXPECT_EQ(release->pub_date, "2025-01-31T12:00:00Z");
}

TEST(Feed, RefusesWhatIsNoRelease) {
  // One space more than kFeedSizeLimit, so the notes alone push the body over the limit.
  const std::string big(kFeedSizeLimit + 1, ' ');
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "<html>404</html>"},
      {"an array", R"([{"version":"0.4.0"}])"},
      {"no version", R"({"url":"https://a.example/x","signature":"c2ln"})"},
      {"a number as version", R"({"version":4,"url":"https://a.example/x","signature":"c2ln"})"},
      {"no semantic version", R"({"version":"v0.4","url":"https://a.example/x","signature":"c2ln"})"},
      {"a leading zero", R"({"version":"0.04.0","url":"https://a.example/x","signature":"c2ln"})"},
      {"no url", R"({"version":"0.4.0","signature":"c2ln"})"},
      {"an http url", R"({"version":"0.4.0","url":"http://a.example/x","signature":"c2ln"})"},
      {"a file url", R"({"version":"0.4.0","url":"file:///etc/passwd","signature":"c2ln"})"},
      {"a url with a blank", R"({"version":"0.4.0","url":"https://a.example/x y","signature":"c2ln"})"},
      {"no signature", R"({"version":"0.4.0","url":"https://a.example/x"})"},
      {"an empty signature", R"({"version":"0.4.0","url":"https://a.example/x","signature":""})"},
      {"notes that are no text",
       R"({"version":"0.4.0","url":"https://a.example/x","signature":"c","notes":{}})"},
      {"text after a NUL", std::string(R"({"version":"0.4.0","url":"https://a.example/x","signature":"c"})") +
                               std::string(1, '\0') + "junk"},
      {"oversized",
       R"({"version":"0.4.0","url":"https://a.example/x","signature":"c","notes":")" + big + "\"}"},
  };
  for (const auto& c : cases) {
    auto release = parse_feed(c.body);
    EXPECT_FALSE(release.ok()) << c.name;
    // Every kind of refusal must share the same opening, whatever the fault.
    if (!release.ok())
      EXPECT_TRUE(release.error().starts_with("O servidor de atualizações")) << release.error();
  }
}

// Against an installed 0.3.1, the build-metadata variant compares equal and the rc.9 pre-release
// compares lower, so neither is offered. 0.3.2-rc.1 is above 0.3.1 and is offered.
TEST(Feed, OffersOnlyANewerVersion) {
  const struct {
    const char* feed_version;
    bool offered;
  } cases[] = {{"0.3.0", false},     {"0.3.1", false}, {"0.3.1-rc.9", false}, {"0.3.1+later", false},
               {"0.3.2-rc.1", true}, {"0.3.2", true},  {"1.0.0", true}};
  for (const auto& c : cases) {
    std::string body = std::string(R"({"version":")") + c.feed_version +
                       R"(","url":"https://a.example/x","signature":"c2ln"})";
    auto release = newer_release(body, version("0.3.1"));
    ASSERT_TRUE(release.ok()) << release.error();
    // A feed that parses but is not newer gives an ok result holding an empty optional.
    EXPECT_EQ(release->has_value(), c.offered) << c.feed_version;
  }
  // "{}" has none of the required fields, so the result must be an error, not an empty offer.
  EXPECT_FALSE(newer_release("{}", version("0.3.1")).ok())
      << "a malformed feed is a failure, never an update";
}

TEST(Feed, FillsInTargetAndArchitecture) {
  EXPECT_EQ(feed_url("https://u.example/stable/{{target}}/{{arch}}/latest.json", "linux", "x86_64"),
            "https://u.example/stable/linux/x86_64/latest.json");
  // Each occurrence of a placeholder is replaced, not just the first.
  EXPECT_EQ(feed_url("https://u.example/{{target}}-{{target}}", "linux", "x"),
            "https://u.example/linux-linux");
}

}  // namespace
}  // namespace shell::updater

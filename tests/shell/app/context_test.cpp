// The context thread and semantic versions.
#include "shell/context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace {

// 8u << 20 is 8 MiB. The result is nested: the outer value says whether the thread started, and
// the inner one holds the job's Context if the job returned normally.
TEST(ContextThread, RunsTheJobOnANamedThreadWithTheStackItAskedFor) {
  const pthread_t caller = pthread_self();
  size_t stack = 0;
  char name[16] = {};
  // The requested name is 22 characters long, but only the first 15, "context-builder", can be
  // read back from the thread.
  auto result = shell::build_context_thread("context-builder-thread", 8u << 20, [&] {
    EXPECT_FALSE(pthread_equal(pthread_self(), caller));
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    shell::Context context;
    context.config.identifier = "org.murel.desktop";
    return context;
  });
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->config.identifier, "org.murel.desktop");
  // The test checks for at least the requested size, because the system may round a stack size up.
  EXPECT_GE(stack, 8u << 20);
  EXPECT_STREQ(name, "context-builder");  // the system keeps 15 bytes
}

// The two failure levels stay apart. A job that throws gives a started thread with an empty inner
// value. A thread that cannot be created, here because 1 byte is far too small a stack, gives an
// outer error that carries a non-empty text.
TEST(ContextThread, TellsAJobThatFailedFromAThreadThatCouldNotStart) {
  auto thrown =
      shell::build_context_thread("ctx", 8u << 20, []() -> shell::Context { throw std::runtime_error("x"); });
  ASSERT_TRUE(thrown);
  EXPECT_FALSE(thrown->has_value());

  auto not_started = shell::build_context_thread("ctx", 1, [] { return shell::Context{}; });
  ASSERT_FALSE(not_started);
  EXPECT_FALSE(not_started.error().empty());
}

// The largest uint64 parses, and one more than that is refused rather than wrapped. Leading zeros
// in a number or in a numeric pre-release part are refused, as are empty pre-release, build or
// dotted parts and any prefix or leading space. Each accepted version must print back to exactly
// its input.
TEST(SemVer, ParsesVersionsAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    bool valid;
    uint64_t major, minor, patch;
    const char *pre, *build;
  };
  const Case cases[] = {
      {"0.3.1", true, 0, 3, 1, "", ""},
      {"1.2.3-rc.1+build.5", true, 1, 2, 3, "rc.1", "build.5"},
      {"1.0.0-alpha-1.0a+001", true, 1, 0, 0, "alpha-1.0a", "001"},
      {"18446744073709551615.0.0", true, 18446744073709551615ull, 0, 0, "", ""},
      {"18446744073709551616.0.0", false, 0, 0, 0, "", ""},
      {"01.2.3", false, 0, 0, 0, "", ""},
      {"1.2", false, 0, 0, 0, "", ""},
      {"1.2.3.4", false, 0, 0, 0, "", ""},
      {"1.2.3-01", false, 0, 0, 0, "", ""},
      {"1.2.3-", false, 0, 0, 0, "", ""},
      {"1.2.3+", false, 0, 0, 0, "", ""},
      {"1.2.3-a..b", false, 0, 0, 0, "", ""},
      {"v1.2.3", false, 0, 0, 0, "", ""},
      {" 1.2.3", false, 0, 0, 0, "", ""},
      {"", false, 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    auto version = shell::SemVer::parse(c.text);
    ASSERT_EQ(version.ok(), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(version->major, c.major) << c.text;
    EXPECT_EQ(version->minor, c.minor) << c.text;
    EXPECT_EQ(version->patch, c.patch) << c.text;
    EXPECT_EQ(version->pre_release, c.pre) << c.text;
    EXPECT_EQ(version->build, c.build) << c.text;
    EXPECT_EQ(version->to_string(), c.text);
  }
}

}  // namespace

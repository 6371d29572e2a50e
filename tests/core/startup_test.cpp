// The fatal ends of start-up: status 101 and one report on standard error.
#include "core/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core_app.h"
#include "shell/testing/test_platform.h"

namespace murel {
namespace {

class StartupDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  static void assemble(StartupParts parts) {
    (void)assemble_app(std::move(parts), std::make_unique<shell::testing::TestPlatform>());
  }
};

TEST_F(StartupDeathTest, ClientThatCannotBeBuiltEndsWithTheClientMessage) {
  StartupParts parts = product_startup(test::test_settings());
  parts.client_settings.connect_timeout = std::chrono::milliseconds(0);
  EXPECT_EXIT(assemble(std::move(parts)), ::testing::ExitedWithCode(101), "^HTTPS client: .+\n$");
}

TEST_F(StartupDeathTest, ApplicationThatCannotBeBuiltEndsWithTheProductMessage) {
  StartupParts parts = product_startup(test::test_settings());
  EXPECT_EXIT((void)assemble_app(std::move(parts), nullptr), ::testing::ExitedWithCode(101),
              "^Murel desktop: .+\n$");
}

TEST_F(StartupDeathTest, ContextThatFailsOnItsThreadEndsWithTheFixedLine) {
  StartupParts parts = product_startup(test::test_settings());
  parts.build_context = []() -> shell::Context { throw std::runtime_error("no context"); };
  EXPECT_EXIT(assemble(std::move(parts)), ::testing::ExitedWithCode(101),
              "^the generated Shell `Context` panicked during creation\n$");
}

TEST_F(StartupDeathTest, ContextThreadThatCannotStartEndsWithTheThreadMessage) {
  StartupParts parts = product_startup(test::test_settings());
  parts.context_stack_bytes = std::numeric_limits<std::size_t>::max() / 2;
  EXPECT_EXIT(assemble(std::move(parts)), ::testing::ExitedWithCode(101),
              "^unable to create thread with 8MiB stack: .+\n$");
}

TEST(Startup, AssemblesTheProductContextOnItsThreadAndRunsTheSetUpHook) {
  auto core = test::start_core_app();
  EXPECT_TRUE(core.control.window("control").has_value());
  EXPECT_TRUE(core.control.menu().has_value());
  EXPECT_EQ(core.handle().state<Settings>().web_origin, test::kOrigin);
  State& state = core.state();
  EXPECT_FALSE(state.update_in_progress);
  EXPECT_FALSE(state.update_ready);
  EXPECT_FALSE(state.pending_login.with_lock([](auto& slot) { return slot.has_value(); }));
}

}  // namespace
}  // namespace murel

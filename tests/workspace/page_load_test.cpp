// The update button comes back after every finished page load once an update is ready.
#include <gtest/gtest.h>

#include "workspace/workspace_script.h"
#include "workspace_app.h"

namespace murel {
namespace {

size_t update_scripts(const test::CoreApp& core) {
  size_t count = 0;
  const auto workspace = core.control.window("workspace");
  for (const auto& script : workspace->scripts) count += script == show_update_script();
  return count;
}

TEST(PageLoad, OnlyFinishedLoadsWhileAnUpdateIsReadyShowTheButton) {
  auto core = test::start_with_workspace();
  EXPECT_TRUE(core.control.load_page("workspace", std::string(test::kOrigin) + "/app?x=1"));
  EXPECT_EQ(update_scripts(core), 0u);

  ASSERT_EQ(core.control.invoke("control", "announce_update")->status, 200);
  EXPECT_EQ(update_scripts(core), 1u);  // the page open now
  EXPECT_TRUE(core.control.load_page("workspace", std::string(test::kOrigin) + "/app"));
  EXPECT_EQ(update_scripts(core), 2u);  // one for the finished load, none for its start
  EXPECT_TRUE(core.control.load_page("workspace", test::kBlankPage));
  EXPECT_EQ(update_scripts(core), 3u);
  core.control.finish_load("workspace");
  EXPECT_EQ(update_scripts(core), 4u);
  // A refused navigation loads nothing.
  EXPECT_FALSE(core.control.load_page("workspace", "https://example.org:8443/"));
  EXPECT_EQ(update_scripts(core), 4u);
  EXPECT_EQ(show_update_script().size(), WORKSPACE_SCRIPT.size() + 34);
}

}  // namespace
}  // namespace murel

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

// A load the engine ended without asking the policy (a redirect to file:, data: or about:, a failed
// load, the page's process gone): the control window comes forward with the external-links notice,
// whether the page stayed or the webview went back to the blank page, and nothing is refused twice.
TEST(PageLoad, ALoadTheEngineEndedBringsTheRefusalNoticeAndAPageThatAnswers) {
  const std::string kExternal =
      "Abra links externos no navegador. Para entrar novamente, conclua seu trabalho e feche a janela da "
      "Murel.";
  const std::vector<std::string> kForward = {"show", "unminimize", "focus"};
  for (bool page_lost : {false, true}) {
    SCOPED_TRACE(page_lost ? "the page was lost" : "the page stayed");
    auto core = test::start_with_workspace();
    const std::string app = std::string(test::kOrigin) + "/app";
    ASSERT_TRUE(core.control.load_page("workspace", app));
    const size_t ops = core.control.window("control")->ops.size();
    const size_t log = core.control.window("workspace")->log.size();

    core.control.fail_load("workspace", "data:text/html,<p>x</p>", page_lost);
    core.control.pump();
    EXPECT_EQ(test::notices(core), std::vector<std::string>{kExternal});
    auto control_ops = core.control.window("control")->ops;
    EXPECT_EQ(std::vector<std::string>(control_ops.begin() + static_cast<long>(ops), control_ops.end()),
              kForward);
    auto workspace = *core.control.window("workspace");
    std::vector<std::string> expected = {"failed data:text/html,<p>x</p>"};
    if (page_lost) expected.push_back("load " + std::string(test::kBlankPage));
    EXPECT_EQ(std::vector<std::string>(workspace.log.begin() + static_cast<long>(log), workspace.log.end()),
              expected);
    EXPECT_EQ(workspace.url, page_lost ? std::string(test::kBlankPage) : app);

    // The page that is shown answers the close question as ever.
    EXPECT_TRUE(core.control.close("workspace"));
    ASSERT_TRUE(test::wait_for_questions(core, 1));
    test::answer(core, test::asked_nonce(core), "allow");
    ASSERT_TRUE(core.control.pump_until([&] { return !core.handle().find_webview_window("workspace"); }));
  }
}

}  // namespace
}  // namespace murel

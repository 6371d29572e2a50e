// open_workspace: its order, its window and cookie, and each way it refuses.
#include <gtest/gtest.h>

#include <thread>

#include "workspace/workspace_script.h"
#include "workspace_app.h"

namespace murel {
namespace {

// The application page the workspace is expected to reach once setup is done.
const std::string kApp = std::string(test::kOrigin) + "/app";

TEST(OpenWorkspace, BuildsTheWindowSetsTheCookieThenGoesToTheAppAndHidesTheControlWindow) {
  auto core = test::start_core_app();
  // `open_workspace` is run off the main thread through `on_worker`.
  ASSERT_TRUE(test::open_on_worker(core).ok());

  auto workspace = core.control.window("workspace");
  ASSERT_TRUE(workspace);
  const shell::WindowConfig& config = workspace->window_spec.config;
  EXPECT_EQ(config.title, "Murel");
  EXPECT_EQ(config.width, 1200);
  EXPECT_EQ(config.height, 820);
  EXPECT_EQ(config.min_width, 760);
  EXPECT_EQ(config.min_height, 560);
  // The window starts on the local blank page and only afterwards goes to `/app`.
  EXPECT_EQ(workspace->window_spec.url, test::kBlankPage);
  EXPECT_TRUE(config.ephemeral_data);  // the page's cache, cookies and storage never reach the disk
  EXPECT_EQ(workspace->window_spec.init_scripts, std::vector<std::string>{std::string(WORKSPACE_SCRIPT)});

  // The cookie is handed over before the navigation, and the navigation hook lets "/app" through.
  EXPECT_EQ(workspace->log,
            (std::vector<std::string>{"cookie murel_session", "navigate " + kApp, "load " + kApp}));
  ASSERT_EQ(workspace->cookies.size(), 1u);
  const shell::Cookie& cookie = workspace->cookies[0];
  EXPECT_EQ(cookie.name, "murel_session");
  EXPECT_EQ(cookie.value, test::kToken);
  EXPECT_EQ(cookie.domain, "workspaces.murel-financas.example.com");
  EXPECT_EQ(cookie.path, "/");
  EXPECT_TRUE(cookie.secure);
  EXPECT_TRUE(cookie.http_only);
  EXPECT_EQ(cookie.same_site, shell::Cookie::SameSite::strict);
  // No max-age makes this a session cookie.
  EXPECT_FALSE(cookie.max_age.has_value());
  EXPECT_EQ(workspace->url, kApp);

  auto control = core.control.window("control");
  // On success the control window is only hidden.
  EXPECT_EQ(control->ops, std::vector<std::string>{"hide"});
  EXPECT_FALSE(control->visible);

  // The first page passes the navigation policy, and a close now goes to the close guard.
  EXPECT_TRUE(core.control.load_page("workspace", test::kBlankPage));
  EXPECT_TRUE(core.control.close("workspace"));
}

// A second open, even with another token, adds no window, sets no cookie and navigates nowhere; it
// only shows and focuses.
TEST(OpenWorkspace, AnOpenWorkspaceIsOnlyShownAndFocused) {
  auto core = test::start_with_workspace();
  auto before = *core.control.window("workspace");
  auto control_before = *core.control.window("control");
  ASSERT_TRUE(test::open_on_worker(core, "another-token").ok());

  auto after = *core.control.window("workspace");
  EXPECT_EQ(core.control.windows().size(), 2u);
  EXPECT_EQ(after.log, before.log);  // no cookie, no navigation
  std::vector<std::string> ops = before.ops;
  ops.insert(ops.end(), {"show", "focus"});
  EXPECT_EQ(after.ops, ops);  // and no unminimize
  EXPECT_EQ(core.control.window("control")->ops, control_before.ops);
}

// `arrange` breaks one step on a fresh core. `message` is the expected error. `window_built` tells
// whether the window existed before the refusal, in which case it must end destroyed and never
// navigated.
struct Refusal {
  const char* name;
  std::function<void(test::CoreApp&)> arrange;
  const char* message;
  bool window_built;
};

TEST(OpenWorkspace, EachRefusalLeavesNoWorkspaceWindowAndTheControlWindowAsItWas) {
  const Refusal kRefusals[] = {
      {"no confirmations, even with an update running",
       [](test::CoreApp& core) {
         // Both flags are set so the expected message shows that confirmations are checked before
         // the update flag.
         core.state().confirmations_ready = false;
         core.state().update_in_progress = true;
       },
       "Não foi possível preparar as confirmações do sistema. Reabra a Murel antes de continuar.", false},
      {"an update running", [](test::CoreApp& core) { core.state().update_in_progress = true; },
       "Aguarde a atualização antes de abrir a Murel.", false},
      {"the window cannot be built", [](test::CoreApp& core) { core.control.fail_window_creation(); },
       "Não foi possível abrir a janela da Murel.", false},
      {"the cookie is refused", [](test::CoreApp& core) { core.control.fail_cookies("workspace"); },
       "Não foi possível abrir a sessão do aplicativo.", true},
      {"the navigation is refused", [](test::CoreApp& core) { core.control.fail_navigate("workspace"); },
       "Não foi possível abrir a sessão do aplicativo.", true},
  };
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    auto core = test::start_core_app();
    refusal.arrange(core);
    auto opened = test::open_on_worker(core);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), refusal.message);
    // No case may leave a reachable workspace window, even those that built one.
    EXPECT_FALSE(core.handle().find_webview_window("workspace"));
    auto workspace = core.control.window("workspace");
    EXPECT_EQ(workspace.has_value(), refusal.window_built);
    if (workspace) {
      EXPECT_TRUE(workspace->destroyed);
      EXPECT_TRUE(workspace->navigations.empty());
    }
    // A refusal never hides or otherwise touches the control window.
    EXPECT_TRUE(core.control.window("control")->ops.empty());
  }
}

// Confirmations are checked before the existing-window shortcut, so an existing window is not
// shown or focused.
TEST(OpenWorkspace, ConfirmationsAreCheckedEvenWhenAWorkspaceWindowExists) {
  auto core = test::start_with_workspace();
  core.state().confirmations_ready = false;
  auto before = *core.control.window("workspace");
  auto opened = test::open_on_worker(core);
  EXPECT_EQ(opened.error(),
            "Não foi possível preparar as confirmações do sistema. Reabra a Murel antes de continuar.");
  EXPECT_EQ(core.control.window("workspace")->ops, before.ops);
}

TEST(OpenWorkspace, AnUpdateThatStartsWhileTheWindowIsBuiltRemovesItAgain) {
  auto core = test::start_core_app();
  shell::AppHandle app = core.handle();
  // The worker thread blocks on work it queued for the main thread. That work runs only when the
  // test pumps.
  auto future = std::async(std::launch::async, [app] { return open_workspace(app, test::kToken); });
  // The worker has passed its first look at the flag and waits for the build on the main thread.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (core.control.queued() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_GT(core.control.queued(), 0u);
  // The flag is raised after the worker's first check but before the build runs. This leads to the
  // error and teardown checked below.
  core.state().update_in_progress = true;
  core.control.pump_until(
      [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  auto opened = future.get();
  // Runs any main-thread work still queued after the worker's result.
  core.control.pump();

  EXPECT_EQ(opened.error(), "Aguarde a atualização antes de abrir a Murel.");
  auto workspace = core.control.window("workspace");
  ASSERT_TRUE(workspace);
  EXPECT_TRUE(workspace->destroyed);
  // The window was built, then destroyed before it got a cookie or a navigation.
  EXPECT_TRUE(workspace->log.empty());  // no cookie, no navigation
  EXPECT_TRUE(core.control.window("control")->ops.empty());
}

}  // namespace
}  // namespace murel

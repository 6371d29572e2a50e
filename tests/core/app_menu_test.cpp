// The set-up hook and the application menu.
#include "app_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "context_config.h"
#include "control/control_window.h"
#include "core_app.h"
#include "generated.h"
#include "session/http_settings.h"

namespace murel {
namespace {

using Ops = std::vector<std::string>;
using namespace std::chrono_literals;

TEST(SetupHook, InstallsPanelsBeforeItReturnsAndSetsTheMenu) {
  auto core = test::start_core_app();
  // No pumping: the panels were installed on the main thread inside the hook.
  EXPECT_TRUE(core.state().confirmations_ready);
  auto installs = core.control.dialog_installs();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].webview_label, "control");
  EXPECT_EQ(installs[0].panels.title, "Murel");
  EXPECT_EQ(installs[0].panels.ok_label, "OK");
  EXPECT_EQ(installs[0].panels.cancel_label, "Cancelar");
  EXPECT_EQ(installs[0].panels.confirm_label, "Continuar");
  ASSERT_TRUE(installs[0].panels.message_text);
  EXPECT_EQ(installs[0].panels.message_text(std::string(4001, 'a')), std::string(4000, 'a'));
}

TEST(SetupHook, BuildsTheOneSubmenuWithItsThreeItems) {
  auto core = test::start_core_app();
  auto menu = core.control.menu();
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->submenus.size(), 1u);
  const shell::Submenu& submenu = menu->submenus[0];
  EXPECT_EQ(submenu.title, "Murel");
  EXPECT_TRUE(submenu.enabled);
  ASSERT_EQ(submenu.items.size(), 3u);
  const std::pair<std::string, std::string> expected[] = {
      {"show", "Murel e atualizações\u2026"},
      {"devices", "Aplicativos conectados\u2026"},
      {"quit", "Sair da Murel"},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(submenu.items[i].id, expected[i].first);
    EXPECT_EQ(submenu.items[i].text, expected[i].second);
    EXPECT_TRUE(submenu.items[i].enabled);
  }
  EXPECT_FALSE(submenu.items[0].accelerator.has_value());
  EXPECT_FALSE(submenu.items[1].accelerator.has_value());
  EXPECT_TRUE(submenu.items[2].accelerator.has_value());
}

TEST(SetupHook, WithoutControlWindowStillSetsTheMenuButNoPanels) {
  auto core = test::start_core_app({.without_windows = true});
  EXPECT_TRUE(core.control.menu().has_value());
  EXPECT_TRUE(core.control.dialog_installs().empty());
  EXPECT_FALSE(core.state().confirmations_ready);
}

TEST(SetupHook, StopsAtTheFirstFailingStep) {
  // An application whose update plug-in name is taken already: the hook's second step fails, so
  // the panels (step 1) are in place but no menu is set and the control window gets no close handler.
  auto platform = std::make_unique<shell::testing::TestPlatform>();
  auto control = platform->control();
  shell::Builder builder;
  builder.manage(std::make_shared<State>(*shell::http::Client::create(web_client_settings())));
  builder.manage(std::make_shared<Settings>(test::test_settings()));
  builder.plugin(shell::Plugin{.name = "updater", .commands = {}});
  shell::Context context = build_context(test::test_settings(), generated::embedded_pages());
  shell::WindowConfig workspace;
  workspace.label = "workspace";
  workspace.url = "blank.html";
  context.config.windows.push_back(workspace);
  auto app = shell::build_app(std::move(builder), std::move(context), std::move(platform));
  ASSERT_TRUE(app.ok()) << app.error();
  app->run(handle_run_event);

  auto status = setup_app(app->handle());
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(app->handle().state<State>().confirmations_ready);
  EXPECT_FALSE(control.menu().has_value());
  EXPECT_FALSE(control.close("control"));  // no handler turned the close into a hide
}

TEST(MenuEvent, ShowBringsTheControlWindowForwardAndLeavesTheWorkspaceAlone) {
  auto core = test::start_core_app({.with_workspace = true});
  core.control.minimize("control");
  core.control.choose_menu("show");
  core.control.pump();
  auto control = core.control.window("control");
  EXPECT_EQ(control->ops, (Ops{"show", "unminimize", "focus"}));
  EXPECT_TRUE(control->visible && control->focused && !control->minimized);
  EXPECT_TRUE(core.control.window("workspace")->ops.empty());
}

TEST(MenuEvent, DevicesOpensTheConnectedApplicationsPageAndSwallowsAFailure) {
  auto core = test::start_core_app();
  core.control.choose_menu("devices");
  EXPECT_EQ(core.control.opened_uris(),
            std::vector<std::string>{std::string(test::kOrigin) + "/desktop/devices"});

  core.control.fail_next_open();
  core.control.choose_menu("devices");
  core.control.pump();
  EXPECT_EQ(core.control.opened_uris().size(), 1u);
  EXPECT_TRUE(core.control.window("control")->ops.empty());
  EXPECT_TRUE(core.control.window("control")->scripts.empty());
}

TEST(MenuEvent, QuitWithoutWorkspaceExitsWithCodeZero) {
  auto core = test::start_core_app();
  core.control.choose_menu("quit");
  EXPECT_TRUE(core.control.pump_until([&] { return core.control.exit_code().has_value(); }));
  EXPECT_EQ(core.control.exit_code(), 0);
  EXPECT_FALSE(core.control.restarted());
  EXPECT_TRUE(core.control.window("control")->ops.empty());
}

TEST(MenuEvent, IdsThatDifferInAnyWayDoNothing) {
  auto core = test::start_core_app();
  for (const char* id :
       {"Show", "SHOW", "show ", " show", "Devices", "devices\n", "Quit", "quit ", "", "sho", "quitt"}) {
    core.control.choose_menu(id);
  }
  EXPECT_FALSE(core.control.pump_until([&] { return core.control.exit_code().has_value(); }, 300ms));
  EXPECT_TRUE(core.control.window("control")->ops.empty());
  EXPECT_TRUE(core.control.opened_uris().empty());
}

}  // namespace
}  // namespace murel

// The command table and the trusted-caller check.
#include "commands.h"

#include <gtest/gtest.h>

#include "app_version.h"
#include "core_app.h"
#include "trusted_caller.h"
#include "workspace/workspace_script.h"

namespace murel {
namespace {

const char kNotLocal[] = "Esta operação pertence à janela local da Murel.";

std::string rejection_text(const std::optional<shell::testing::IpcAnswer>& answer) {
  if (!answer) return "<no answer>";
  if (answer->status == 200) return "<resolved " + answer->body + ">";
  auto json = answer->json();
  return json.is_string() ? json.get<std::string>() : "<" + answer->body + ">";
}

// The cases below walk the table itself, so that a command added to it meets the caller gate too.
TEST(CommandTable, HoldsTheEightCommandsOfTheControlPage) {
  EXPECT_EQ(command_names(), (std::vector<std::string_view>{"app_info", "open_devices", "cancel_restart",
                                                            "announce_update", "login_start", "login_poll",
                                                            "restore_session", "prepare_restart"}));
}

TEST(CommandTable, EveryCommandRefusesAWindowOtherThanControl) {
  auto core = test::start_core_app({.with_workspace = true});
  core.state().update_in_progress = true;
  for (std::string_view command : command_names()) {
    SCOPED_TRACE(command);
    EXPECT_EQ(rejection_text(core.control.invoke("workspace", std::string(command))), kNotLocal);
  }
  EXPECT_TRUE(core.state().update_in_progress);
  EXPECT_FALSE(core.state().update_ready);
  EXPECT_TRUE(core.control.window("workspace")->scripts.empty());
  EXPECT_TRUE(core.control.opened_uris().empty());
}

TEST(CommandTable, NamesAreMatchedByteForByte) {
  auto core = test::start_core_app();
  for (const char* command : {"App_Info", "APP_INFO", "app_info ", " app_info", "appinfo", "app_inf",
                              "Login_Start", "login_start_", "unknown"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(rejection_text(core.control.invoke("control", command)),
              "Command " + std::string(command) + " not found");
  }
}

TEST(CommandTable, CommandsFromTheControlWindowOnAnotherOriginChangeNothing) {
  auto core = test::start_core_app({.with_workspace = true});
  core.state().update_in_progress = true;
  for (const char* address :
       {"https://workspaces.murel-financas.example.com/app", "about:blank",
        "https://shell.localhost/index.html", "http://shell.localhost:8123/index.html"}) {
    core.control.set_url("control", address);
    for (std::string_view command : command_names()) {
      SCOPED_TRACE(::testing::Message() << address << " " << command);
      // The shell refuses a page that is not local before the command table sees it.
      EXPECT_EQ(rejection_text(core.control.invoke("control", std::string(command))),
                "Command " + std::string(command) + " not allowed by ACL");
    }
  }
  EXPECT_TRUE(core.state().update_in_progress);
  EXPECT_FALSE(core.state().update_ready);
  EXPECT_TRUE(core.control.window("workspace")->scripts.empty());
  EXPECT_TRUE(core.control.opened_uris().empty());
}

TEST(AppInfo, AnswersTheFourMembersInOrder) {
  auto core = test::start_core_app();
  auto answer = core.control.invoke("control", "app_info");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->json(), (shell::Json{{"version", kAppVersion},
                                         {"environment", "Murel"},
                                         {"updater_ready", true},
                                         {"acceptance_test", false}}));
  EXPECT_EQ(answer->body, R"({"version":")" + std::string(kAppVersion) +
                              R"(","environment":"Murel","updater_ready":true,"acceptance_test":false})");
}

TEST(OpenDevices, OpensTheDevicesPageOrReportsTheBrowser) {
  auto core = test::start_core_app();
  auto answer = core.control.invoke("control", "open_devices");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "null");
  EXPECT_EQ(core.control.opened_uris(),
            std::vector<std::string>{std::string(test::kOrigin) + "/desktop/devices"});

  core.control.fail_next_open();
  EXPECT_EQ(rejection_text(core.control.invoke("control", "open_devices")),
            "Não foi possível abrir o navegador.");
}

TEST(CancelRestart, ClearsTheFlagWhetherOrNotItWasSet) {
  auto core = test::start_core_app();
  for (bool before : {true, false}) {
    core.state().update_in_progress = before;
    auto answer = core.control.invoke("control", "cancel_restart");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "null");
    EXPECT_FALSE(core.state().update_in_progress);
  }
}

TEST(AnnounceUpdate, WithoutWorkspaceOnlySetsTheFlag) {
  auto core = test::start_core_app();
  for (int call = 0; call < 2; ++call) {
    auto answer = core.control.invoke("control", "announce_update");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "null");
    EXPECT_TRUE(core.state().update_ready);
  }
  EXPECT_TRUE(core.control.window("control")->scripts.empty());
}

TEST(AnnounceUpdate, ShowsTheButtonInTheWorkspacePage) {
  auto core = test::start_core_app({.with_workspace = true});
  auto answer = core.control.invoke("control", "announce_update");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->body, "null");
  const std::string expected = std::string(WORKSPACE_SCRIPT) + "\nwindow.MurelDesktop.showUpdate();";
  EXPECT_EQ(core.control.window("workspace")->scripts, std::vector<std::string>{expected});
}

TEST(AnnounceUpdate, KeepsTheFlagWhenTheScriptIsRefused) {
  auto core = test::start_core_app({.with_workspace = true});
  core.control.fail_eval("workspace");
  EXPECT_EQ(rejection_text(core.control.invoke("control", "announce_update")),
            "Não foi possível mostrar o aviso de atualização.");
  EXPECT_TRUE(core.state().update_ready);
}

struct CallerCase {
  const char* label;
  const char* address;   // nullptr: the address cannot be read
  const char* expected;  // nullptr: the check passes
};

TEST(TrustedCaller, DecidesByAddressFirstThenLabelThenSchemeAndHost) {
  const char* unavailable = "Janela indisponível.";
  const CallerCase cases[] = {
      {"control", "shell://localhost/index.html", nullptr},
      {"control", "shell://localhost:8080/other/page.html?q=1#top", nullptr},
      {"control", "shell://user:pass@localhost/", nullptr},
      // Whatever listens on a loopback port answers "http://shell.localhost:<port>": not the shell.
      {"control", "http://shell.localhost/index.html", kNotLocal},
      {"control", "http://shell.localhost:1234/x?y", kNotLocal},
      {"control", "HTTP://SHELL.LOCALHOST/", kNotLocal},
      {"control", "https://shell.localhost/index.html", kNotLocal},
      {"control", "http://localhost/index.html", kNotLocal},
      {"control", "shell://shell.localhost/", kNotLocal},
      {"control", "shell://localhost.evil/", kNotLocal},
      {"control", "shell:/index.html", kNotLocal},
      {"control", "https://workspaces.murel-financas.example.com/app", kNotLocal},
      {"control", "about:blank", kNotLocal},
      {"control", "", unavailable},
      {"control", "not an address", unavailable},
      {"control", nullptr, unavailable},
      {"workspace", nullptr, unavailable},
      {"workspace", "shell://localhost/blank.html", kNotLocal},
  };
  auto core = test::start_core_app({.with_workspace = true});
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.label << " " << (c.address ? c.address : "<unreadable>"));
    if (c.address) {
      core.control.fail_url(c.label, false);
      core.control.set_url(c.label, c.address);
    } else {
      core.control.fail_url(c.label, true);
    }
    auto status = check_trusted_caller(core.window(c.label));
    if (c.expected) {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), c.expected);
    } else {
      EXPECT_TRUE(status.ok()) << status.error();
    }
  }
}

TEST(TrustedCaller, AnswersAWorkerOnceTheEventLoopHasAnswered) {
  auto core = test::start_core_app();
  std::atomic<int> outcome{-1};
  core.handle().spawn([&, window = core.window("control")] { outcome = check_trusted_caller(window).ok(); });
  EXPECT_TRUE(core.control.pump_until([&] { return outcome != -1; }));
  EXPECT_EQ(outcome, 1);
}

}  // namespace
}  // namespace murel

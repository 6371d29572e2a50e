// The application on the test back end with its web origin on a FakeApi, and helpers to read outcomes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core_app.h"
#include "credential_entry.h"
#include "fake_api.h"

namespace murel::testing {

inline Settings settings_for(const std::string& origin) {
  Settings settings = test::test_settings();
  settings.web_origin = origin;
  return settings;
}

// A resolved answer as its JSON text ("null", "\"pending\""), a rejection as its text.
inline std::string outcome(const std::optional<shell::testing::IpcAnswer>& answer) {
  if (!answer) return "<no answer>";
  if (answer->status == 200) return answer->body;
  auto json = answer->json();
  return json.is_string() ? json.get<std::string>() : "<" + answer->body + ">";
}

inline const std::string kPending = R"("pending")";
inline const std::string kLogin = R"("login")";
inline const std::string kConnected = R"("connected")";

// One way the workspace window refuses to open once the session token is in hand.
struct WorkspaceRefusal {
  const char* name;
  std::function<void(test::CoreApp&)> arrange;
  const char* text;
};

inline std::vector<WorkspaceRefusal> workspace_refusals() {
  return {
      {"no confirmations", [](test::CoreApp& core) { core.state().confirmations_ready = false; },
       "Não foi possível preparar as confirmações do sistema. Reabra a Murel antes de continuar."},
      {"an update running", [](test::CoreApp& core) { core.state().update_in_progress = true; },
       "Aguarde a atualização antes de abrir a Murel."},
      {"the window cannot be built", [](test::CoreApp& core) { core.control.fail_window_creation(); },
       "Não foi possível abrir a janela da Murel."},
      {"the cookie is refused", [](test::CoreApp& core) { core.control.fail_cookies("workspace"); },
       "Não foi possível abrir a sessão do aplicativo."},
      {"the navigation is refused", [](test::CoreApp& core) { core.control.fail_navigate("workspace"); },
       "Não foi possível abrir a sessão do aplicativo."},
  };
}

class SessionTest : public ::testing::Test {
 protected:
  FakeApi api;
  test::CoreApp core = test::start_core_app({.settings = settings_for(api.origin())});

  std::string invoke(const char* command) { return outcome(core.control.invoke("control", command)); }
  State& state() { return core.state(); }
  shell::testing::MemoryCredentials& credentials() { return core.control.credentials(); }
  std::optional<std::string> stored_token() { return credentials().secret(kCredentialService, api.origin()); }
  void store_token(std::string token) {
    credentials().put(kCredentialService, api.origin(), std::move(token));
  }

  // The workspace window is open on the web application's "/app" with the one session cookie for
  // `token`, and the control window was hidden.
  void expect_workspace_open_for(const std::string& token) {
    auto workspace = core.control.window("workspace");
    ASSERT_TRUE(workspace);
    EXPECT_FALSE(workspace->destroyed);
    ASSERT_EQ(workspace->cookies.size(), 1u);
    EXPECT_EQ(workspace->cookies[0].name, "murel_session");
    EXPECT_EQ(workspace->cookies[0].value, token);
    EXPECT_EQ(workspace->navigations, std::vector<std::string>{api.origin() + "/app"});
    EXPECT_EQ(workspace->url, api.origin() + "/app");
    EXPECT_FALSE(core.control.window("control")->visible);
  }
};

}  // namespace murel::testing

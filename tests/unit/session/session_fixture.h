// The application on the test back end with its web origin on a FakeApi, and helpers to read outcomes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core_app.h"
#include "fake_api.h"
#include "session/credential_entry.h"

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
};

}  // namespace murel::testing

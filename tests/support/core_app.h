// The application assembled by start-up on the shell's in-memory back end.
#pragma once

#include <optional>
#include <string>

#include "model/settings.h"
#include "model/state.h"
#include "shell/app.h"
#include "shell/testing/test_platform.h"

namespace murel::test {

inline constexpr char kOrigin[] = "https://workspaces.murel-financas.example.com";
// The Base64 text of a minisign public-key file.
inline constexpr char kUpdatePubkey[] =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOEFGMjZBNzY2OTZFQzE5QQpSV1Nhd1c1cGRtcnlp"
    "dDN4alBWRjN2RGFETTRGcDlLNi9rUWhPaFEvZWVNNnhnZ0ZDK3lmSWh6MQo=";
inline constexpr char kControlPage[] = "shell://localhost/index.html";
inline constexpr char kBlankPage[] = "shell://localhost/blank.html";

Settings test_settings();

struct CoreAppOptions {
  bool with_workspace = false;          // also configure a window labelled `workspace` showing the blank page
  bool without_windows = false;         // no window is configured: no control window exists
  Settings settings = test_settings();  // the compiled-in constants of the build under test
  std::optional<std::string> stored_token;  // a session token in the credential store before the start
};

struct CoreApp {
  shell::testing::TestControl control;
  std::optional<shell::App> app;

  const shell::AppHandle& handle() const { return app->handle(); }
  State& state() const { return handle().state<State>(); }
  shell::Window window(const std::string& label) const { return *handle().find_webview_window(label); }
};

// Assembles with the product's start-up and runs it: the configured windows exist and the set-up
// hook has run.
CoreApp start_core_app(CoreAppOptions options = {});

// The JSON text of a string, as the page receives it.
std::string json_text(const std::string& text);

}  // namespace murel::test

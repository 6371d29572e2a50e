// A shell application on the in-memory back end, with the generated page table and allow-list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/testing/test_platform.h"
#include "shell_test_pages.h"        // shell_test::pages(), generated from fixture/
#include "shell_test_permissions.h"  // shell_test::permissions(), generated from fixture/capability.json

namespace shell_test {

// The fixture's own policy and version (the application's are pinned by its own tests).
inline constexpr std::string_view kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src ipc:";
inline constexpr std::string_view kVersion = "1.4.2";

shell::WindowConfig window_config(std::string label, std::string url = "index.html");
// A context with the given windows (the control window by default), the fixture pages and the
// generated allow-list.
shell::Context make_context(std::vector<shell::WindowConfig> windows = {window_config("control")});

struct SeenRunEvent {
  shell::RunEvent::Kind kind;
  std::optional<int> code;
};

class TestApp {
 public:
  // Builds the application on a fresh test platform and runs it (windows created, set-up hook run).
  // `on_run_event` runs after the event was recorded.
  TestApp(shell::Builder builder, shell::Context context = make_context(),
          shell::RunEventHandler on_run_event = nullptr);
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  shell::testing::TestControl control;
  std::optional<shell::App> app;
  std::string build_error;  // when build_app failed
  int run_result = -1;
  std::vector<SeenRunEvent> run_events;

  const shell::AppHandle& handle() const { return app->handle(); }
  // The exit requests seen, in order.
  std::vector<SeenRunEvent> exit_requests() const;
};

}  // namespace shell_test

/*
 * Test helpers shared by the workspace tests. They start a core app that listens for
 * `workspace-access` notices and opens the workspace on a worker thread. They read the notices
 * back by parsing the `__shellDispatch` scripts run in the control window. They find close
 * questions by scanning the workspace's scripts for `requestClose` calls, and answer them by
 * loading a close link through the navigation hook. `notices` only finds texts once
 * `listen_for_notices` has run, which `start_with_workspace` does before opening.
 */
#include "workspace_app.h"

#include <gtest/gtest.h>

#include "workspace/open_workspace.h"

namespace murel::test {
namespace {

// The leading newline is part of the text matched.
constexpr char kRequestClose[] = "\nwindow.MurelDesktop.requestClose(";
constexpr char kDispatch[] = "window.__shellDispatch(";

// Counts the workspace scripts that carry a close question. It is 0 when there is no workspace
// window.
size_t questions(const CoreApp& core) {
  auto workspace = core.control.window("workspace");
  if (!workspace) return 0;
  size_t count = 0;
  for (const auto& script : workspace->scripts) count += script.find(kRequestClose) != std::string::npos;
  return count;
}

}  // namespace

shell::Status open_on_worker(CoreApp& core, const std::string& token) {
  shell::AppHandle app = core.handle();
  // `app` and `token` are captured by value for the worker thread.
  return on_worker<shell::Status>(core, [app, token] { return open_workspace(app, token); });
}

void listen_for_notices(CoreApp& core) {
  auto answer = core.control.invoke(
      "control", "plugin:event|listen",
      shell::Json{{"event", "workspace-access"}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->status, 200) << answer->body;
}

CoreApp start_with_workspace() {
  CoreApp core = start_core_app();
  listen_for_notices(core);
  EXPECT_TRUE(open_on_worker(core).ok());
  return core;
}

// Skips scripts that do not start with the dispatch call, and anything that does not parse to an
// object with the `workspace-access` event. The two trailing characters ");" are cut before
// parsing.
std::vector<std::string> notices(const CoreApp& core) {
  std::vector<std::string> texts;
  const auto control = core.control.window("control");
  for (const auto& script : control->scripts) {
    if (script.rfind(kDispatch, 0) != 0) continue;
    auto message = shell::Json::parse(
        script.substr(sizeof kDispatch - 1, script.size() - (sizeof kDispatch - 1) - 2), nullptr, false);
    if (message.is_object() && message.value("event", "") == "workspace-access") {
      texts.push_back(message["payload"].get<std::string>());
    }
  }
  return texts;
}

// Searches newest first, so it returns the nonce of the latest question, or an empty string if
// none was asked. The argument is the JSON string between the call and ");".
std::string asked_nonce(const CoreApp& core) {
  auto workspace = core.control.window("workspace");
  if (!workspace) return "";
  for (auto it = workspace->scripts.rbegin(); it != workspace->scripts.rend(); ++it) {
    size_t at = it->find(kRequestClose);
    if (at == std::string::npos) continue;
    std::string call = it->substr(at + sizeof kRequestClose - 1);
    return shell::Json::parse(call.substr(0, call.size() - 2)).get<std::string>();
  }
  return "";
}

// Pumps the control loop until at least `count` questions have appeared; returns `pump_until`'s
// result.
bool wait_for_questions(CoreApp& core, size_t count) {
  return core.control.pump_until([&] { return questions(core) >= count; });
}

// Sends the answer the way the page would, as a close link through the navigation hook.
void answer(CoreApp& core, const std::string& nonce, const std::string& answer) {
  core.control.load_page("workspace", "murel-desktop://close/" + nonce + "/" + answer);
}

}  // namespace murel::test

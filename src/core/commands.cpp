#include "commands.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app_info.h"
#include "core_texts.h"
#include "devices_page.h"
#include "model/labels.h"
#include "model/state.h"
#include "session/login_poll.h"
#include "session/login_start.h"
#include "session/restore_session.h"
#include "trusted_caller.h"
#include "workspace/restart.h"
#include "workspace/workspace_script.h"

namespace murel {
namespace {

// What a body is given once the caller has passed the check: the calling window, the application and,
// for the rows that take it, the managed `State` (null otherwise).
struct CommandCall {
  const shell::Window& window;
  const shell::AppHandle& app;
  State* state;
};

using Body = CommandResult (*)(const CommandCall&);

// Where a command runs: at once on the thread that delivers the invocation (the IPC thread, which is
// the main thread), or on a worker of the shell's pool, because its body waits for the network, the
// credential store or the main thread.
enum class RunsOn { ipc_thread, worker };

struct Command {
  std::string_view name;
  RunsOn runs_on;
  bool takes_state;
  Body body;
};

CommandResult app_info(const CommandCall& call) {
  AppInfo info{.version = call.app.package_info().version.to_string()};
  return info.to_json();
}

CommandResult open_devices(const CommandCall& call) {
  if (!open_devices_page(call.app)) return shell::fail(kBrowserUnavailable);
  return shell::OrderedJson(nullptr);
}

CommandResult cancel_restart(const CommandCall& call) {
  call.app.state<State>().update_in_progress.exchange(false);
  return shell::OrderedJson(nullptr);
}

CommandResult announce_update(const CommandCall& call) {
  // Set before anything can fail: every later page load of the workspace shows the button too.
  call.app.state<State>().update_ready.exchange(true);
  auto workspace = call.app.find_webview_window(kWorkspaceLabel);
  if (!workspace) return shell::OrderedJson(nullptr);
  if (!workspace->eval_script(show_update_script())) return shell::fail(kUpdateNoticeFailed);
  return shell::OrderedJson(nullptr);
}

CommandResult prepare_restart_command(const CommandCall& call) {
  if (auto prepared = prepare_restart(call.app); !prepared) return std::move(prepared).take_error();
  return shell::OrderedJson(nullptr);
}

constexpr Command kCommands[] = {
    {"app_info", RunsOn::ipc_thread, false, &app_info},
    {"open_devices", RunsOn::ipc_thread, false, &open_devices},
    {"cancel_restart", RunsOn::ipc_thread, false, &cancel_restart},
    {"announce_update", RunsOn::ipc_thread, false, &announce_update},
    {"login_start", RunsOn::worker, true,
     [](const CommandCall& call) { return login_start(call.app, *call.state); }},
    {"login_poll", RunsOn::worker, true,
     [](const CommandCall& call) { return login_poll(call.app, *call.state); }},
    {"restore_session", RunsOn::worker, true,
     [](const CommandCall& call) { return restore_session(call.app, *call.state); }},
    {"prepare_restart", RunsOn::worker, false, &prepare_restart_command},
};

const Command* find_command(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Takes the arguments in the order window, application, `State`; an argument the shell cannot supply
// answers with the shell's error. Then the caller check, then the body; answers exactly once.
void run_command(const shell::Invocation& invocation, const Command& command) {
  auto window = invocation.window();
  if (!window) return invocation.reject(shell::Json(window.error()));
  auto app = invocation.app();
  if (!app) return invocation.reject(shell::Json(app.error()));
  std::shared_ptr<State> state;
  if (command.takes_state) {
    auto managed = invocation.state<State>("state");
    if (!managed) return invocation.reject(shell::Json(managed.error()));
    state = std::move(managed).value();
  }
  if (auto trusted = check_trusted_caller(*window); !trusted) {
    return invocation.reject(shell::Json(trusted.error()));
  }
  CommandResult result = command.body(CommandCall{*window, *app, state.get()});
  if (result.ok()) {
    invocation.resolve(*result);
  } else {
    invocation.reject(shell::Json(result.error()));
  }
}

}  // namespace

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const auto& command : kCommands) names.push_back(command.name);
  return names;
}

bool dispatch_command(shell::Invocation& invocation) {
  const Command* command = find_command(invocation.command());
  if (!command) return false;
  if (command->runs_on == RunsOn::ipc_thread) {
    run_command(invocation, *command);
    return true;
  }
  // The worker needs the application to be started on.
  auto app = invocation.app();
  if (!app) {
    invocation.reject(shell::Json(app.error()));
    return true;
  }
  app->spawn([invocation, command] { run_command(invocation, *command); });
  return true;
}

}  // namespace murel

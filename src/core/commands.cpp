#include "commands.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app_info.h"
#include "model/labels.h"
#include "model/settings.h"
#include "model/state.h"
#include "session/login_poll.h"
#include "session/login_start.h"
#include "session/restore_session.h"
#include "trusted_caller.h"
#include "workspace/restart.h"
#include "workspace/workspace_script.h"

namespace murel {
namespace {

constexpr char kBrowserUnavailable[] = "Não foi possível abrir o navegador.";
constexpr char kUpdateNoticeFailed[] = "Não foi possível mostrar o aviso de atualização.";

void answer(const shell::Invocation& invocation, const CommandResult& result) {
  if (result.ok()) {
    invocation.resolve(*result);
  } else {
    invocation.reject(shell::Json(result.error()));
  }
}

using InlineBody = CommandResult (*)(const shell::Window&, const shell::AppHandle&);

CommandResult open_devices_here(const shell::Window& window, const shell::AppHandle& app) {
  return open_devices(window, app, app.state<Settings>().web_origin);
}

InlineBody inline_command(std::string_view name) {
  if (name == "app_info") return &app_info;
  if (name == "open_devices") return &open_devices_here;
  if (name == "cancel_restart") return &cancel_restart;
  if (name == "announce_update") return &announce_update;
  return nullptr;
}

// The task commands: each takes the calling window and the application, the sign-in commands the
// `State` as well, and runs on a worker.
using TaskBody = CommandResult (*)(const shell::AppHandle&, State*);

CommandResult prepare_restart_task(const shell::AppHandle& app, State*) {
  if (auto prepared = prepare_restart(app); !prepared) return std::move(prepared).take_error();
  return shell::OrderedJson(nullptr);
}

struct TaskCommand {
  std::string_view name;
  bool takes_state;
  TaskBody body;
};
constexpr TaskCommand kTaskCommands[] = {
    {"login_start", true, [](const shell::AppHandle& app, State* state) { return login_start(app, *state); }},
    {"login_poll", true, [](const shell::AppHandle& app, State* state) { return login_poll(app, *state); }},
    {"restore_session", true,
     [](const shell::AppHandle& app, State* state) { return restore_session(app, *state); }},
    {"prepare_restart", false, &prepare_restart_task},
};

const TaskCommand* task_command(std::string_view name) {
  for (const auto& command : kTaskCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Runs on a worker: takes the arguments in the table's order, checks the caller, then the body.
void run_task_command(const shell::Invocation& invocation, const TaskCommand& command) {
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
  answer(invocation, command.body(*app, state.get()));
}

}  // namespace

bool dispatch_command(shell::Invocation& invocation) {
  const std::string& name = invocation.command();

  if (InlineBody body = inline_command(name)) {
    auto window = invocation.window();
    if (!window) {
      invocation.reject(shell::Json(window.error()));
      return true;
    }
    auto app = invocation.app();
    if (!app) {
      invocation.reject(shell::Json(app.error()));
      return true;
    }
    answer(invocation, body(*window, *app));
    return true;
  }

  if (const TaskCommand* command = task_command(name)) {
    auto app = invocation.app();
    if (!app) {
      invocation.reject(shell::Json(app.error()));
      return true;
    }
    app->spawn([invocation, command] { run_task_command(invocation, *command); });
    return true;
  }

  return false;
}

CommandResult app_info(const shell::Window& window, const shell::AppHandle& app) {
  if (auto trusted = check_trusted_caller(window); !trusted) return std::move(trusted).take_error();
  AppInfo info{.version = app.package_info().version.to_string()};
  return info.to_json();
}

CommandResult open_devices(const shell::Window& window, const shell::AppHandle& app,
                           std::string_view web_origin) {
  if (auto trusted = check_trusted_caller(window); !trusted) return std::move(trusted).take_error();
  if (!app.open_in_browser(std::string(web_origin) + "/desktop/devices")) {
    return shell::fail(kBrowserUnavailable);
  }
  return shell::OrderedJson(nullptr);
}

CommandResult cancel_restart(const shell::Window& window, const shell::AppHandle& app) {
  if (auto trusted = check_trusted_caller(window); !trusted) return std::move(trusted).take_error();
  app.state<State>().update_in_progress.exchange(false);
  return shell::OrderedJson(nullptr);
}

CommandResult announce_update(const shell::Window& window, const shell::AppHandle& app) {
  if (auto trusted = check_trusted_caller(window); !trusted) return std::move(trusted).take_error();
  // Set before anything can fail: every later page load of the workspace shows the button too.
  app.state<State>().update_ready.exchange(true);
  auto workspace = app.find_webview_window(kWorkspaceLabel);
  if (!workspace) return shell::OrderedJson(nullptr);
  if (!workspace->eval_script(show_update_script())) return shell::fail(kUpdateNoticeFailed);
  return shell::OrderedJson(nullptr);
}

}  // namespace murel

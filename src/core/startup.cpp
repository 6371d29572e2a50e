/*
 * Assembles the application in order: it creates the HTTP client, registers the managed State,
 * Settings and RestoreAhead along with the process plug-in and the invoke, set-up and menu
 * handlers, builds the context on its own thread, then builds the app and runs it with
 * handle_run_event. Every assembly failure goes through exit_fatal. set_up starts the
 * restore-ahead work only after setup_app succeeds.
 */
#include "core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "app_menu.h"
#include "commands.h"
#include "context_config.h"
#include "control/control_window.h"
#include "generated.h"
#include "model/state.h"
#include "session/http_settings.h"
#include "session/restore_ahead.h"

namespace murel {
namespace {

// std::_Exit runs no destructors or atexit handlers, so the report is flushed explicitly first.
[[noreturn]] void exit_fatal(const std::string& report) {
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  std::_Exit(shell::kFatalStartStatus);
}

// The one-argument form writes its report unchanged, so a caller passing only a message must end
// it with a newline itself.
[[noreturn]] void exit_fatal(std::string_view message, const std::string& error) {
  exit_fatal(std::string(message) + ": " + error + "\n");
}

// The set-up hook, then, while the control page loads, the work ahead of its first session check.
shell::Status set_up(const shell::AppHandle& app) {
  if (auto set = setup_app(app); !set) return set;
  start_restore_ahead(app);
  return shell::ok();
}

}  // namespace

StartupParts product_startup(Settings settings) {
  StartupParts parts;
  parts.settings = std::move(settings);
  parts.client_settings = web_client_settings();
  // Captures its own copy of the settings, so the closure does not depend on parts after it is
  // moved into the context thread.
  parts.build_context = [settings = parts.settings] {
    return build_context(settings, generated::embedded_pages());
  };
  return parts;
}

shell::App assemble_app(StartupParts parts, std::unique_ptr<shell::Platform> platform) {
  auto client = shell::http::Client::create(std::move(parts.client_settings));
  if (!client) exit_fatal("HTTPS client", client.error());

  shell::Builder builder;
  builder.manage(std::make_shared<State>(std::move(*client)));
  builder.manage(std::make_shared<Settings>(parts.settings));
  builder.manage(std::make_shared<RestoreAhead>());
  builder.plugin(shell::process_plugin());
  builder.invoke_handler(dispatch_command);
  builder.setup(set_up);
  builder.on_menu_event(handle_menu_event);

  // The context is built on a thread of its own with a large stack; start-up waits for it at once.
  auto context = shell::build_context_thread(kContextThreadName, parts.context_stack_bytes,
                                             std::move(parts.build_context));
  // The outer failure means no thread could be started; an empty inner value means the build
  // produced no context.
  if (!context) exit_fatal("unable to create thread with 8MiB stack", context.error());
  if (!context->has_value()) exit_fatal("the generated Shell `Context` panicked during creation\n");

  auto app = shell::build_app(std::move(builder), std::move(**context), std::move(platform));
  if (!app) exit_fatal("Murel desktop", app.error());
  return std::move(*app);
}

int run_application(StartupParts parts, std::unique_ptr<shell::Platform> platform) {
  shell::App app = assemble_app(std::move(parts), std::move(platform));
  // The exit code comes from the run loop, whose exit requests handle_run_event filters.
  return app.run(handle_run_event);
}

}  // namespace murel

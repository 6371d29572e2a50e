#include "control/control_window.h"

#include "model/labels.h"

namespace murel {
namespace {

bool workspace_window_exists(const shell::AppHandle& app) {
  return app.find_webview_window(kWorkspaceLabel).has_value();
}

}  // namespace

std::optional<shell::Window> control_window(const shell::AppHandle& app) {
  return app.find_webview_window(kControlLabel);
}

void show_control_window(const shell::AppHandle& app) {
  auto control = control_window(app);
  if (!control) return;
  // Each operation is its own message to the event loop; one that fails does not stop the others.
  (void)control->show();
  (void)control->unminimize();
  (void)control->focus();
}

void on_control_close_requested(const shell::AppHandle& app, const shell::Window& control,
                                shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::close_requested) return;
  if (!workspace_window_exists(app)) return;  // the shell closes it; with no window left the app ends
  event.prevent_close();
  (void)control.hide();
}

void handle_run_event(const shell::AppHandle& app, shell::RunEvent& event) {
  if (event.kind != shell::RunEvent::Kind::exit_requested || event.exit_code.has_value()) return;
  if (!workspace_window_exists(app)) return;
  event.prevent_exit();
  show_control_window(app);
}

}  // namespace murel

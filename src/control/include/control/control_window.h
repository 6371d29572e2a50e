// The control window and the exit policy: the control window stays reachable, and the application
// ends only when it is closed with no workspace window open or when an exit carries an exit code.
#pragma once

#include <optional>

#include "shell/app.h"

namespace murel {

// The webview window labelled `control`, if there is one.
std::optional<shell::Window> control_window(const shell::AppHandle& app);

// Shows, unminimises and focuses the control window, in that order; failures are dropped and a
// missing control window is no error. Callable from any thread.
void show_control_window(const shell::AppHandle& app);

// The control window's event handler: while a workspace window exists a close only hides it.
void on_control_close_requested(const shell::AppHandle& app, const shell::Window& control,
                                shell::WindowEvent& event);

// The run-event callback: an exit request without an exit code is refused while a workspace window
// exists, and the control window is brought forward.
void handle_run_event(const shell::AppHandle& app, shell::RunEvent& event);

}  // namespace murel

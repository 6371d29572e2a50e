// The close guard: the workspace window goes away only when its page has answered a one-use close
// question with "allow". Three roads lead here: a close of the workspace window, the menu's quit
// item and the restart preparation.
#pragma once

#include <chrono>

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

inline constexpr std::chrono::seconds kCloseAnswerLimit{60};

// Asks the workspace page with a fresh nonce and waits up to 60 s for its answer; on "allow" the
// workspace window is destroyed. Succeeds at once when there is no workspace window. Waits, so it
// runs only on a worker. Its own question is never left behind in the slot.
shell::Status confirm_workspace_close(const shell::AppHandle& app);

// The task of a close of the workspace window: a refusal becomes the notice to the control window,
// which comes forward in every case.
void confirm_and_close(const shell::AppHandle& app);

// The quit task of the application menu: exits with code 0 once the guard succeeded, otherwise
// brings the control window forward.
void confirm_and_quit(const shell::AppHandle& app);

// The workspace window's event handler: a close request keeps the window and starts confirm_and_close.
void on_workspace_close_requested(const shell::AppHandle& app, shell::WindowEvent& event);

}  // namespace murel

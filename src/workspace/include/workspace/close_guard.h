// The close guard: the workspace window goes away only when its page has answered a one-use close
// question with "allow". The question is a script call carrying a fresh nonce; the page answers with
// the link murel-desktop://close/<nonce>/<answer>, answer one of "busy", "allow" and "cancel". Three roads
// lead here: a close of the workspace window, the menu's quit item and the restart preparation.
#pragma once

#include <chrono>
#include <string>

#include "shell/app.h"
#include "shell/oneshot.h"
#include "shell/result.h"
#include "shell/url.h"

namespace murel {

inline constexpr std::chrono::seconds kCloseAnswerLimit{60};

// The clock the close question's deadline is measured on, with the wait for the page's answer up to
// it. The program uses the monotonic clock; a test hands one that it moves itself.
class AnswerClock {
 public:
  virtual ~AnswerClock() = default;
  virtual shell::MonotonicClock::time_point now() const = 0;
  // Waits until the answer arrives, the channel closes or this clock reaches `deadline`, with the
  // channel's own rules (an answer that has arrived is taken even when the deadline has passed too).
  virtual shell::RecvStatus wait_until(shell::OneshotReceiver<std::string>& answer,
                                       shell::MonotonicClock::time_point deadline,
                                       std::string& out) const = 0;
};

const AnswerClock& monotonic_answer_clock();

// Asks the workspace page with a fresh nonce and waits up to 60 s on `clock` for its answer; on
// "allow" the workspace window is destroyed. Succeeds at once when there is no workspace window.
// Waits, so it runs only on a worker. Its own question is never left behind in the slot.
shell::Status confirm_workspace_close(const shell::AppHandle& app,
                                      const AnswerClock& clock = monotonic_answer_clock());

// The page's answer, from the navigation policy on the main thread: takes the pending question out of
// its slot and answers it, but only when the link carries exactly its nonce and one of the three
// answers; any other link leaves it pending.
void answer_close_question(const shell::AppHandle& app, const shell::Url& link);

// The task of a close of the workspace window: a refusal becomes the notice to the control window,
// which comes forward in every case.
void confirm_and_close(const shell::AppHandle& app);

// The quit task of the application menu: exits with code 0 once the guard succeeded, otherwise
// brings the control window forward.
void confirm_and_quit(const shell::AppHandle& app);

// The workspace window's event handler: a close request keeps the window and starts confirm_and_close.
void on_workspace_close_requested(const shell::AppHandle& app, shell::WindowEvent& event);

}  // namespace murel

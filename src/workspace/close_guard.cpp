/*
 * Runs the close question between a worker and the workspace page: confirm_workspace_close puts a
 * fresh nonce and the sending end of a one-shot channel into the shared close_challenge slot, asks
 * the page by script and blocks on the receiving end. answer_close_question, on the main thread,
 * takes the challenge out of the slot under its lock and sends the link's answer. When
 * put_if_empty refuses because the slot is taken, the attempt fails with kClosePending instead of
 * waiting its turn. Both sides empty the slot only for their own nonce. The three tasks below turn
 * the outcome into a notice, an exit or the control window coming forward.
 */
#include "workspace/close_guard.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/control_window.h"
#include "model/labels.h"
#include "model/state.h"
#include "notify_control.h"
#include "shell/oneshot.h"
#include "workspace/random_token.h"
#include "workspace/workspace_script.h"
#include "workspace_texts.h"

namespace murel {
namespace {

// Empties the slot only when it still holds this attempt's question: a question that another close,
// quit or restart put there after the page answered ours stays pending for that attempt.
void withdraw(State& state, const std::string& nonce) {
  // The check and the reset happen under the slot's lock, so answer_close_question cannot take the
  // challenge out between them.
  state.close_challenge.with_lock([&](std::optional<CloseChallenge>& slot) {
    if (slot && slot->nonce == nonce) slot.reset();
  });
}

// The pieces of a close link's path after its leading slashes, empty pieces kept.
std::vector<std::string_view> close_link_pieces(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Example: "//abc/allow" loses its leading slashes and gives "abc" and "allow"; "abc//allow/"
  // gives "abc", "", "allow" and "". An empty path gives one empty piece.
  std::vector<std::string_view> pieces;
  while (true) {
    size_t slash = path.find('/');
    pieces.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return pieces;
    path.remove_prefix(slash + 1);
  }
}

// Any other word leaves the question pending until the guard's deadline.
bool is_close_answer(std::string_view text) { return text == "busy" || text == "allow" || text == "cancel"; }

class MonotonicAnswerClock final : public AnswerClock {
 public:
  shell::MonotonicClock::time_point now() const override { return shell::MonotonicClock::now(); }
  shell::RecvStatus wait_until(shell::OneshotReceiver<std::string>& answer,
                               shell::MonotonicClock::time_point deadline, std::string& out) const override {
    return answer.recv_until(deadline, out);
  }
};

}  // namespace

// A function-local static, built once on first use; it is the default clock of
// confirm_workspace_close.
const AnswerClock& monotonic_answer_clock() {
  static const MonotonicAnswerClock clock;
  return clock;
}

shell::Status confirm_workspace_close(const shell::AppHandle& app, const AnswerClock& clock) {
  auto workspace = app.find_webview_window(kWorkspaceLabel);
  if (!workspace) return shell::ok();

  State& state = app.state<State>();
  // A new nonce for each attempt, so a link that carries an earlier attempt's nonce matches
  // nothing.
  const std::string nonce = random_token();
  auto channel = shell::oneshot_channel<std::string>();
  if (!state.close_challenge.put_if_empty(CloseChallenge{nonce, std::move(channel.sender)})) {
    return shell::fail(kClosePending);
  }

  // If the script is not evaluated, the page was never asked, so the question is taken back at
  // once rather than left to block later attempts.
  if (!workspace->eval_script(request_close_script(nonce))) {
    withdraw(state, nonce);
    return shell::fail(kCloseNotAsked);
  }

  std::string answer;
  // The deadline comes from the injected clock, so a test can move past the 60 s without waiting.
  const auto deadline = clock.now() + kCloseAnswerLimit;
  const shell::RecvStatus outcome = clock.wait_until(channel.receiver, deadline, answer);
  // Whatever happened, the question is over: a late answer must find nothing to answer.
  withdraw(state, nonce);

  // A timeout or a channel closed without an answer counts as a refusal.
  if (outcome != shell::RecvStatus::value) return shell::fail(kCloseRefused);
  if (answer == "busy") return shell::fail(kCloseBusy);
  // "cancel" lands here and gets the same refusal text as a timeout.
  if (answer != "allow") return shell::fail(kCloseRefused);
  if (!workspace->destroy()) return shell::fail(kCloseFailed);
  return shell::ok();
}

void answer_close_question(const shell::AppHandle& app, const shell::Url& link) {
  const auto pieces = close_link_pieces(link.path());
  app.state<State>().close_challenge.with_lock([&](std::optional<CloseChallenge>& slot) {
    // Any mismatch returns without touching the slot, so a stale or malformed link cannot cancel
    // the pending question.
    if (!slot || pieces.size() != 2 || pieces[0] != slot->nonce || !is_close_answer(pieces[1])) return;
    // The challenge leaves the slot under the same lock, so one question is answered at most once.
    CloseChallenge challenge = std::move(*slot);
    slot.reset();
    (void)challenge.reply.send(std::string(pieces[1]));  // the guard may have stopped waiting
  });
}

void confirm_and_close(const shell::AppHandle& app) {
  if (!confirm_workspace_close(app)) (void)notify_control(app, kStillOpenNotice);
  show_control_window(app);
}

void confirm_and_quit(const shell::AppHandle& app) {
  if (confirm_workspace_close(app)) {
    app.request_exit(0);
  } else {
    show_control_window(app);
  }
}

void on_workspace_close_requested(const shell::AppHandle& app, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEvent::Kind::close_requested) return;
  event.prevent_close();
  // The close is held back first and confirmed on a worker: the confirmation blocks while the
  // answer arrives through the navigation hook on the main thread.
  app.spawn([app] { confirm_and_close(app); });
}

}  // namespace murel

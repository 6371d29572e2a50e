// Asking the main thread for an answer from any thread. Internal to the shell.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app_texts.h"
#include "shell/oneshot.h"
#include "shell/platform.h"

namespace shell {

// How long a worker waits for the main thread before it gives up.
inline constexpr std::chrono::seconds kMainThreadAnswerLimit{10};

inline Error loop_gone_error() { return fail(kLoopGone); }

// Runs `fn` on the main thread and returns its result: at once when called there; elsewhere the
// caller blocks until the loop has answered, and fails when the loop is gone, drops the closure or gives
// no answer in time.
template <class T>
Result<T> call_on_main(Platform& platform, std::function<Result<T>()> fn) {
  if (platform.on_main_thread()) return fn();
  auto channel = oneshot_channel<std::optional<Result<T>>>();
  auto sender = std::make_shared<OneshotSender<std::optional<Result<T>>>>(std::move(channel.sender));
  bool posted = platform.post([sender, fn = std::move(fn)] { sender->send(fn()); });
  if (!posted) return loop_gone_error();
  std::optional<Result<T>> answer;
  if (channel.receiver.recv_until(MonotonicClock::now() + kMainThreadAnswerLimit, answer) !=
          RecvStatus::value ||
      !answer) {
    return loop_gone_error();
  }
  return std::move(*answer);
}

}  // namespace shell

// The assembled application with the workspace window opened as the sign-in opens it, and the ways a
// test plays the workspace page's part.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>

#include "core_app.h"
#include "shell/result.h"
#include "workspace/open_workspace.h"

namespace murel::test {

inline constexpr char kToken[] = "q2VHn0cEwR-6Qzbn0bZ3sAi1TmPOdXgnBvlQ2zJqkYc";

// Runs `fn` on a thread of its own, as a task would run, while this (main) thread pumps the loop;
// returns its result.
template <class T>
T on_worker(CoreApp& core, std::function<T()> fn) {
  auto future = std::async(std::launch::async, std::move(fn));
  core.control.pump_until(
      [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  T result = future.get();
  core.control.pump();
  return result;
}

// open_workspace from a worker.
shell::Status open_on_worker(CoreApp& core, const std::string& token = kToken);

// Starts the application, listens for notices from the control page and opens the workspace window.
CoreApp start_with_workspace();

// Makes the control page listen for `workspace-access`, as it does at start.
void listen_for_notices(CoreApp& core);
// The notices the control page received, in order.
std::vector<std::string> notices(const CoreApp& core);

// The nonce of the newest close question evaluated in the workspace page ("" when none).
std::string asked_nonce(const CoreApp& core);
// Pumps until the workspace page has been asked `count` close questions in all.
bool wait_for_questions(CoreApp& core, size_t count);
// The page answers by following the close link.
void answer(CoreApp& core, const std::string& nonce, const std::string& answer);

}  // namespace murel::test

// A clock for the close guard that only a test moves: a wait up to a deadline on it ends when the test
// moves the clock there, with no real time spent.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "shell/task_stop.h"
#include "workspace/close_guard.h"

namespace murel::test {

class ManualClock final : public AnswerClock {
 public:
  shell::MonotonicClock::time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  // How many waits are under way.
  size_t waiting() const {
    std::lock_guard lock(mutex_);
    return waits_.size();
  }

  // Moves the clock on; every wait whose deadline it reaches ends.
  void advance(shell::MonotonicClock::duration by) {
    std::vector<std::stop_source> due;
    {
      std::lock_guard lock(mutex_);
      now_ += by;
      auto reached =
          std::partition(waits_.begin(), waits_.end(), [&](const Wait& w) { return w.deadline > now_; });
      for (auto it = reached; it != waits_.end(); ++it) due.push_back(it->wake);
      waits_.erase(reached, waits_.end());
    }
    for (auto& wake : due) wake.request_stop();
  }

  // The channel's wait ends when the thread's task stop token stops; for the time of the wait that
  // token is one this clock stops at the deadline (and that still stops with the task's own).
  shell::RecvStatus wait_until(shell::OneshotReceiver<std::string>& answer,
                               shell::MonotonicClock::time_point deadline, std::string& out) const override {
    std::stop_source wake;
    {
      std::lock_guard lock(mutex_);
      if (now_ >= deadline) {
        wake.request_stop();
      } else {
        waits_.push_back({deadline, wake});
      }
    }
    const std::stop_token task = shell::current_task_stop_token();
    std::stop_callback with_task(task, [wake]() mutable { wake.request_stop(); });
    shell::set_current_task_stop_token(wake.get_token());
    const shell::RecvStatus status = answer.recv_until(shell::MonotonicClock::now() + kLongestWait, out);
    shell::set_current_task_stop_token(task);
    {
      std::lock_guard lock(mutex_);
      std::erase_if(waits_, [&](const Wait& w) { return w.wake == wake; });
    }
    if (status == shell::RecvStatus::closed && !task.stop_requested() && now() >= deadline) {
      return shell::RecvStatus::timed_out;
    }
    return status;
  }

 private:
  struct Wait {
    shell::MonotonicClock::time_point deadline;
    std::stop_source wake;
  };
  static constexpr std::chrono::minutes kLongestWait{10};  // a test that never moves the clock fails

  mutable std::mutex mutex_;
  shell::MonotonicClock::time_point now_{};
  mutable std::vector<Wait> waits_;
};

}  // namespace murel::test

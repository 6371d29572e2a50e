// One-shot channels: one value from a sender to a receiver that waits with a deadline on the monotonic
// clock. Dropping the sender without a value closes the channel.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "shell/task_stop.h"

namespace shell {

using MonotonicClock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: does not count suspend on Linux

template <class T>
class OneshotSender;
template <class T>
class OneshotReceiver;

namespace detail {
template <class T>
struct OneshotShared {
  std::mutex mutex;
  std::condition_variable_any ready;
  std::optional<T> value;
  bool closed = false;
};
}  // namespace detail

template <class T>
struct Oneshot {
  OneshotSender<T> sender;
  OneshotReceiver<T> receiver;
};

template <class T>
Oneshot<T> oneshot_channel();

template <class T>
class OneshotSender {
 public:
  OneshotSender() = default;
  OneshotSender(OneshotSender&&) noexcept = default;
  OneshotSender& operator=(OneshotSender&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~OneshotSender() { close(); }

  // Delivers the value; false when the receiver is gone or a value was sent already.
  bool send(T value) {
    if (!shared_) return false;
    auto shared = std::move(shared_);
    std::lock_guard lock(shared->mutex);
    if (shared.use_count() == 1 || shared->closed) return false;
    shared->value = std::move(value);
    shared->closed = true;
    shared->ready.notify_all();
    return true;
  }

 private:
  friend Oneshot<T> oneshot_channel<T>();
  explicit OneshotSender(std::shared_ptr<detail::OneshotShared<T>> s) : shared_(std::move(s)) {}
  void close() {
    if (!shared_) return;
    auto shared = std::move(shared_);
    std::lock_guard lock(shared->mutex);
    shared->closed = true;
    shared->ready.notify_all();
  }
  std::shared_ptr<detail::OneshotShared<T>> shared_;
};

enum class RecvStatus { value, closed, timed_out };

template <class T>
class OneshotReceiver {
 public:
  OneshotReceiver() = default;
  OneshotReceiver(OneshotReceiver&&) noexcept = default;
  OneshotReceiver& operator=(OneshotReceiver&&) noexcept = default;

  // Waits until a value arrives, the channel closes or the deadline passes. A value that has arrived is
  // taken even when the deadline has passed as well. On a worker of the shell, the wait also ends
  // when the application asks its tasks to stop; it then counts as closed.
  RecvStatus recv_until(MonotonicClock::time_point deadline, T& out) {
    if (!shared_) return RecvStatus::closed;
    std::stop_token stop = current_task_stop_token();
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait_until(lock, stop, deadline, [&] { return shared_->closed; });
    if (shared_->value) {
      out = std::move(*shared_->value);
      shared_->value.reset();
      return RecvStatus::value;
    }
    return shared_->closed || stop.stop_requested() ? RecvStatus::closed : RecvStatus::timed_out;
  }

 private:
  friend Oneshot<T> oneshot_channel<T>();
  explicit OneshotReceiver(std::shared_ptr<detail::OneshotShared<T>> s) : shared_(std::move(s)) {}
  std::shared_ptr<detail::OneshotShared<T>> shared_;
};

template <class T>
Oneshot<T> oneshot_channel() {
  auto shared = std::make_shared<detail::OneshotShared<T>>();
  return Oneshot<T>{OneshotSender<T>(shared), OneshotReceiver<T>(shared)};
}

// A mutex around at most one record, locked only for one take, put or comparison.
template <class T>
class Slot {
 public:
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }
  // Puts the record in, replacing any content.
  void put(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Puts the record in only when the slot is empty; false (and the record dropped) otherwise.
  bool put_if_empty(T value) {
    std::lock_guard lock(mutex_);
    if (value_) return false;
    value_ = std::move(value);
    return true;
  }
  // Runs `fn` on the content (or nullptr) under the lock; `fn` must not wait.
  template <class F>
  auto with_lock(F&& fn) {
    std::lock_guard lock(mutex_);
    return fn(value_);
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace shell

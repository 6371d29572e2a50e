#include "worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>

#include "shell/task_stop.h"

namespace shell {

struct WorkerPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  std::stop_source stop;
  size_t running = 0;  // workers that have not returned yet
  std::condition_variable returned;
};

namespace {

void work(const std::shared_ptr<WorkerPool::Shared>& shared) {
  set_current_task_stop_token(shared->stop.get_token());
  struct Returned {
    const std::shared_ptr<WorkerPool::Shared>& shared;
    ~Returned() {
      std::lock_guard lock(shared->mutex);
      --shared->running;
      shared->returned.notify_all();
    }
  } returned{shared};
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
      if (shared->stopping) return;
      task = std::move(shared->tasks.front());
      shared->tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task has nobody to report to; it must not take the worker down with it.
    }
  }
}

}  // namespace

WorkerPool::WorkerPool(size_t threads) : shared_(std::make_shared<Shared>()) {
  shared_->running = threads;
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([shared = shared_] { work(shared); });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return false;
    shared_->tasks.push_back(std::move(task));
  }
  shared_->wake.notify_one();
  return true;
}

void WorkerPool::stop(std::chrono::milliseconds grace) {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->tasks);
  }
  shared_->stop.request_stop();
  shared_->wake.notify_all();
  dropped.clear();  // outside the lock: a task's captures may take locks of their own when freed

  // A pool stopped from one of its own tasks cannot wait for that task.
  const bool from_worker = std::any_of(threads_.begin(), threads_.end(), [](const std::thread& t) {
    return t.get_id() == std::this_thread::get_id();
  });
  bool all_returned = false;
  {
    std::unique_lock lock(shared_->mutex);
    all_returned =
        shared_->returned.wait_for(lock, grace, [&] { return shared_->running == (from_worker ? 1 : 0); });
  }
  for (std::thread& thread : threads_) {
    if (!thread.joinable()) continue;
    // Every other worker has returned (or is left behind): joining cannot wait for a task.
    if (all_returned && thread.get_id() != std::this_thread::get_id()) {
      thread.join();
    } else {
      thread.detach();
    }
  }
  threads_.clear();
}

}  // namespace shell

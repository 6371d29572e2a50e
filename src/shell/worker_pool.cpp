#include "shell/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace shell {

struct WorkerPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  std::vector<bool> busy;  // per worker: running a task
  bool stopping = false;
};

namespace {

void work(const std::shared_ptr<WorkerPool::Shared>& shared, size_t index) {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      shared->busy[index] = false;
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
      if (shared->stopping) return;
      task = std::move(shared->tasks.front());
      shared->tasks.pop_front();
      shared->busy[index] = true;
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
  shared_->busy.assign(threads, false);
  for (size_t i = 0; i < threads; ++i) threads_.emplace_back([shared = shared_, i] { work(shared, i); });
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

void WorkerPool::stop() {
  std::deque<std::function<void()>> dropped;
  std::vector<bool> busy;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->tasks);
    busy = shared_->busy;
  }
  shared_->wake.notify_all();
  dropped.clear();  // outside the lock: a task's captures may take locks of their own when freed
  for (size_t i = 0; i < threads_.size(); ++i) {
    std::thread& thread = threads_[i];
    if (!thread.joinable()) continue;
    // A task may wait on the network for a long time (a server that never answers): the end of the
    // program does not wait for it. The worker keeps what it uses alive and ends with the process.
    // A pool stopped from one of its own tasks cannot wait for that task either.
    if (busy[i] || thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  threads_.clear();
}

}  // namespace shell

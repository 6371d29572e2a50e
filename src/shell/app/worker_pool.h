// The shell's worker threads for spawned tasks. Tasks never run on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace shell {

class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues the task; false once the pool has stopped.
  bool spawn(std::function<void()> task);
  // Drops the tasks that have not started, asks the running ones to stop (their waits end at once)
  // and waits for them at most `grace`; a task still running then is left to end on its own.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(500));

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace shell

// The shell's worker threads for spawned tasks. Tasks never run on the main thread.
#pragma once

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
  // Drops the tasks that have not started and ends the idle workers; the running tasks are not waited
  // for (their workers are detached and end with them or with the process).
  void stop();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace shell

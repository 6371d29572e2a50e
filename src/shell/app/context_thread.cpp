// Runs the context build on a thread of its own with a chosen stack size, joined at once.
#include <pthread.h>

#include <cstring>
#include <exception>

#include "app_texts.h"
#include "shell/context.h"

namespace shell {
namespace {

struct ContextJob {
  std::string name;
  std::function<Context()> job;
  std::optional<Context> result;
};

void* run_context_job(void* arg) noexcept {
  auto* job = static_cast<ContextJob*>(arg);
  // Named from inside, so that the name is in place before the job runs. Linux keeps 15 bytes.
  (void)pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  try {
    job->result = job->job();
  } catch (...) {
    job->result.reset();  // the job failed: the caller sees no context
  }
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { ok_ = pthread_attr_init(&attr_) == 0; }
  ~ThreadAttributes() {
    if (ok_) pthread_attr_destroy(&attr_);
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  bool ok() const { return ok_; }
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_{};
  bool ok_ = false;
};

}  // namespace

Result<std::optional<Context>> build_context_thread(std::string name, size_t stack_bytes,
                                                    std::function<Context()> job) {
  ThreadAttributes attributes;
  if (!attributes.ok()) return fail(kThreadAttributesFailed);
  if (int rc = pthread_attr_setstacksize(attributes.get(), stack_bytes); rc != 0)
    return fail(std::strerror(rc));

  ContextJob context_job{std::move(name), std::move(job), std::nullopt};
  pthread_t thread{};
  if (int rc = pthread_create(&thread, attributes.get(), run_context_job, &context_job); rc != 0) {
    return fail(std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  return std::move(context_job.result);
}

}  // namespace shell

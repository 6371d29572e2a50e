#include "main_queue.h"

#include <utility>

#include "c_boundary.h"

namespace shell::gtk {

struct MainQueue::Source {
  GSource base;  // first member: GLib allocates and casts the whole struct
  MainQueue* queue;
};

namespace {
GSourceFuncs queue_source_funcs = {};
}  // namespace

MainQueue::MainQueue() {
  queue_source_funcs.prepare = &MainQueue::prepare;
  queue_source_funcs.check = &MainQueue::check;
  queue_source_funcs.dispatch = &MainQueue::dispatch;
  source_.reset(g_source_new(&queue_source_funcs, sizeof(Source)));
  reinterpret_cast<Source*>(source_.get())->queue = this;
  g_source_set_priority(source_.get(), G_PRIORITY_DEFAULT);
  g_source_attach(source_.get(), nullptr);
}

MainQueue::~MainQueue() {
  close();
  g_source_destroy(source_.get());  // detached from the context; the handle drops the last reference
}

bool MainQueue::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    pending_.push_back(std::move(fn));
  }
  g_main_context_wakeup(g_source_get_context(source_.get()));
  return true;
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
  // `dropped` is destroyed here, outside the lock: a closure's destructor may post again.
}

bool MainQueue::has_pending() {
  std::lock_guard lock(mutex_);
  return !pending_.empty();
}

void MainQueue::run_pending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  // What these closures post goes to the next dispatch, so a closure that posts itself cannot starve
  // the loop.
  for (auto& fn : batch) guarded([&] { fn(); });
}

gboolean MainQueue::prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return reinterpret_cast<Source*>(source)->queue->has_pending();
}

gboolean MainQueue::check(GSource* source) { return reinterpret_cast<Source*>(source)->queue->has_pending(); }

gboolean MainQueue::dispatch(GSource* source, GSourceFunc /*callback*/, gpointer /*data*/) {
  reinterpret_cast<Source*>(source)->queue->run_pending();
  return G_SOURCE_CONTINUE;
}

}  // namespace shell::gtk

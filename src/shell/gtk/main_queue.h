// Closures sent to the main thread from any thread, run by the GLib main loop in the order posted.
//
// A queue of our own behind one GSource rather than one idle source per closure through
// g_main_context_invoke: invoke runs the closure at once on the calling thread whenever that thread can
// acquire the default context (for instance a worker between two loop iterations), which would put
// window work on a worker. Closures that never run are freed when the queue closes.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

#include "shell/glib/handle.h"

namespace shell::gtk {

class MainQueue {
 public:
  MainQueue();  // attaches the queue's source to the default main context
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // Any thread. False once the queue is closed.
  bool post(std::function<void()> fn);
  // Drops the closures that have not run and refuses new ones.
  void close();

 private:
  struct Source;
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc callback, gpointer data);
  bool has_pending();
  void run_pending();

  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool closed_ = false;
  glib::GSourcePtr source_;
};

}  // namespace shell::gtk

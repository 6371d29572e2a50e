// What the back end's parts share: the shell's event sink, the main thread, the main queue and the
// installed dialog panels. Owned by the platform and held by every callback that may outlive it.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "main_queue.h"
#include "shell/app.h"
#include "shell/platform.h"

namespace shell::gtk {

struct Host {
  Platform* platform = nullptr;
  PlatformEvents* events = nullptr;
  std::thread::id main_thread;
  MainQueue queue;
  // Events reach the shell only while this is set: from init until the loop has ended.
  std::atomic<bool> forwarding{false};
  // The alert and confirm panels, once installed (main thread only).
  std::optional<DialogPanels> panels;
  // Webviews offer the engine's stand-in capture devices (test builds).
  bool mock_capture_devices = false;

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
  bool post(std::function<void()> fn) { return queue.post(std::move(fn)); }
  // The shell's event sink, or nullptr once events are no longer forwarded.
  PlatformEvents* sink() const { return forwarding.load() ? events : nullptr; }
};

}  // namespace shell::gtk

// Which webview listens for which event, as registered through the event plug-in.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"

namespace shell {

class EventRegistry {
 public:
  // How many listeners one webview may hold at once: a page cannot grow the registry without bound.
  static constexpr size_t kListenerLimit = 1024;

  // Registers a listener of `event` in the webview `label`; returns its id, or nothing when the webview
  // holds kListenerLimit listeners already.
  std::optional<uint32_t> listen(const std::string& label, const std::string& event);
  // Removes the listener with this id; false when the webview has none such.
  bool unlisten(const std::string& label, const std::string& event, uint32_t id);
  bool has_listener(std::string_view label, std::string_view event) const;
  // The labels of the webviews that listen for `event`.
  std::vector<std::string> listening(std::string_view event) const;
  // Drops every listener of the webview (its window is gone).
  void forget(std::string_view label);
  void clear();

 private:
  struct Listener {
    uint32_t id;
    std::string event;
  };
  mutable std::mutex mutex_;
  uint32_t next_id_ = 1;
  std::map<std::string, std::vector<Listener>, std::less<>> by_label_;
};

// The script that hands one event to the page's listeners.
std::string dispatch_script(std::string_view event, const Json& payload);

// JSON text that never throws on invalid UTF-8 (such bytes become U+FFFD).
std::string json_text(const Json& value);

}  // namespace shell

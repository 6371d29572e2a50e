/*
 * EventRegistry keeps, for each webview label, a list of (id, event) listeners under one mutex.
 * listen and unlisten add and remove entries by id, has_listener and listening answer the lookups
 * for delivery, and forget and clear drop entries. dispatch_script wraps an event and its payload
 * in a call to window.__shellDispatch, and json_text dumps JSON without throwing.
 */
#include "event_registry.h"

#include <algorithm>

namespace shell {

// Ids come from one counter shared by all labels, so an id is unique across webviews until the
// counter wraps.
std::optional<uint32_t> EventRegistry::listen(const std::string& label, const std::string& event) {
  std::lock_guard lock(mutex_);
  auto& listeners = by_label_[label];
  if (listeners.size() >= kListenerLimit) return std::nullopt;
  uint32_t id = next_id_++;
  if (next_id_ == 0) next_id_ = 1;  // 0 is never an id
  listeners.push_back(Listener{id, event});
  return id;
}

bool EventRegistry::unlisten(const std::string& label, const std::string& event, uint32_t id) {
  std::lock_guard lock(mutex_);
  auto it = by_label_.find(label);
  if (it == by_label_.end()) return false;
  auto& listeners = it->second;
  // Both id and event must match, so a known id given with another event name returns false.
  auto found = std::find_if(listeners.begin(), listeners.end(),
                            [&](const Listener& l) { return l.id == id && l.event == event; });
  if (found == listeners.end()) return false;
  listeners.erase(found);
  return true;
}

bool EventRegistry::has_listener(std::string_view label, std::string_view event) const {
  std::lock_guard lock(mutex_);
  // The std::less<> comparator lets a string_view key be looked up without building a std::string.
  auto it = by_label_.find(label);
  if (it == by_label_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Listener& l) { return l.event == event; });
}

std::vector<std::string> EventRegistry::listening(std::string_view event) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  // Labels come out in the map's sorted order.
  for (const auto& [label, listeners] : by_label_) {
    if (std::any_of(listeners.begin(), listeners.end(),
                    [&](const Listener& l) { return l.event == event; })) {
      labels.push_back(label);
    }
  }
  return labels;
}

void EventRegistry::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = by_label_.find(label); it != by_label_.end()) by_label_.erase(it);
}

void EventRegistry::clear() {
  std::lock_guard lock(mutex_);
  by_label_.clear();
}

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dispatch_script(std::string_view event, const Json& payload) {
  // OrderedJson keeps "event" ahead of "payload" in the script text.
  OrderedJson message;
  message["event"] = std::string(event);
  message["payload"] = payload;
  return "window.__shellDispatch(" + message.dump(-1, ' ', false, OrderedJson::error_handler_t::replace) +
         ");";
}

}  // namespace shell

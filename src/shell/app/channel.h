// A page's channel: a callback the page passes as a command argument ("__CHANNEL__:<id>") so that a
// long-running command can send it messages (download progress) before it answers. Messages reach the
// page in the order sent, through window.__shellChannel(id, message) in the calling webview.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/app.h"

namespace shell {

class Channel {
 public:
  // The channel named by the argument `key` of the invocation.
  static Result<Channel> from_argument(const Invocation& invocation, std::string_view key);
  // Queues the message for the page; fails only when the window is gone.
  Status send(const Json& message) const;

 private:
  Channel(Window window, uint32_t id) : window_(std::move(window)), id_(id) {}
  Window window_;
  uint32_t id_;
};

}  // namespace shell

/*
 * Turns a command argument of the form "__CHANNEL__:<id>" into a Channel bound to the calling
 * window. Sending a message evaluates a call to window.__shellChannel with that id in the window's
 * webview.
 */
#include "channel.h"

#include <charconv>
#include <optional>
#include <string>

#include "event_registry.h"

namespace shell {
namespace {

constexpr std::string_view kPrefix = "__CHANNEL__:";

// The id in "__CHANNEL__:<id>", when the text is exactly that.
std::optional<uint32_t> channel_id(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  uint32_t id = 0;
  auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // For example, "__CHANNEL__:42" gives 42, while "__CHANNEL__:", "__CHANNEL__:4x" and ids above
  // UINT32_MAX are rejected.
  if (error != std::errc() || last != text.data() + text.size() || text.empty()) return std::nullopt;
  return id;
}

}  // namespace

Result<Channel> Channel::from_argument(const Invocation& invocation, std::string_view key) {
  auto text = invocation.arg<std::string>(
      key, [](const std::string& given) { return channel_id(given).has_value(); });
  if (!text) return std::move(text).take_error();
  auto window = invocation.window();
  if (!window) return std::move(window).take_error();
  return Channel(std::move(*window), *channel_id(*text));
}

Status Channel::send(const Json& message) const {
  return window_.eval_script("window.__shellChannel(" + std::to_string(id_) + "," + json_text(message) +
                             ");");
}

}  // namespace shell

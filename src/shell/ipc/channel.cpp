/*
 * Turns an invocation argument of the form "__CHANNEL__:<id>" into a channel bound to the
 * invocation's window, and sends messages to it by running a script in that window. The script
 * calls window.__shellChannel with the numeric id and the message written out as JSON text, which
 * is also a valid script literal.
 */
#include "channel.h"

#include <charconv>
#include <string>

#include "app_core.h"

namespace shell {
namespace {

constexpr std::string_view kPrefix = "__CHANNEL__:";

}  // namespace

Result<Channel> Channel::from_argument(const Invocation& invocation, std::string_view key) {
  const Json& args = invocation.args();
  auto it = args.is_object() ? args.find(std::string(key)) : args.end();
  const std::string* text = it != args.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  uint32_t id = 0;
  if (!text || !text->starts_with(kPrefix)) return fail(missing_argument_text(invocation.command(), key));
  const char* begin = text->data() + kPrefix.size();
  const char* end = text->data() + text->size();
  // The same missing-argument text covers every bad form: no digits, trailing text such as "12x",
  // a sign, or a number past the uint32_t range, which from_chars reports as out of range.
  auto [last, error] = std::from_chars(begin, end, id);
  if (error != std::errc() || last != end || begin == end) {
    return fail(missing_argument_text(invocation.command(), key));
  }
  auto window = invocation.window();
  if (!window) return std::move(window).take_error();
  return Channel(std::move(*window), id);
}

Status Channel::send(const Json& message) const {
  return window_.eval_script("window.__shellChannel(" + std::to_string(id_) + "," + json_text(message) +
                             ");");
}

}  // namespace shell

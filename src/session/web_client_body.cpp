#include "web_client_body.h"

#include "session_texts.h"

namespace murel {

shell::Status ApiBody::append(std::string_view chunk) {
  // Written so that it cannot overflow: the buffer never exceeds the limit.
  if (chunk.size() > kApiBodyLimit - buffer_.size()) return shell::fail(std::string(kApiTooLarge));
  buffer_.append(chunk);
  return shell::ok();
}

shell::Result<shell::Json> ApiBody::judge(int status) const {
  // The order of the checks matters: a body that is not JSON fails as such whatever the status.
  // Exactly one value and nothing else: no byte-order mark before it, no NUL or other text after it,
  // and no nesting deep enough to endanger the callers that copy it.
  std::optional<shell::Json> parsed = shell::read_json(buffer_);
  if (!parsed) return shell::fail(std::string(kApiNotJson));
  shell::Json& value = *parsed;
  if (status < 200 || status > 299) return shell::fail(std::string(kApiRefused));
  if (value.is_object()) {
    auto ok = value.find("ok");
    if (ok != value.end() && ok->is_boolean() && !ok->get<bool>())
      return shell::fail(std::string(kApiRefused));
  }
  return std::move(value);
}

}  // namespace murel

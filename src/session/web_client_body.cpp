#include "session/web_client_body.h"

namespace murel {

shell::Status ApiBody::append(std::string_view chunk) {
  // Written so that it cannot overflow: the buffer never exceeds the limit.
  if (chunk.size() > kApiBodyLimit - buffer_.size()) return shell::fail(std::string(kApiTooLarge));
  buffer_.append(chunk);
  return shell::ok();
}

shell::Result<shell::Json> ApiBody::judge(int status) const {
  // The order of the checks matters: a body that is not JSON fails as such whatever the status.
  shell::Json value = shell::Json::parse(buffer_, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return shell::fail(std::string(kApiNotJson));
  if (status < 200 || status > 299) return shell::fail(std::string(kApiRefused));
  if (value.is_object()) {
    auto ok = value.find("ok");
    if (ok != value.end() && ok->is_boolean() && !ok->get<bool>())
      return shell::fail(std::string(kApiRefused));
  }
  return value;
}

}  // namespace murel

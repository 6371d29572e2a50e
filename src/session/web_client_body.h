// The judging of an answer of the web application, apart from the transfer that delivers it, so that the
// reader and the fuzzer share one piece of code: the body is collected chunk by chunk under a size limit,
// then parsed and checked against the status and the `ok` member.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session_texts.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

inline constexpr size_t kApiBodyLimit = 65536;

class ApiBody {
 public:
  // Appends one chunk unless the body would grow beyond the limit; then it fails with the size text and
  // keeps what it held (the caller stops reading).
  shell::Status append(std::string_view chunk);

  // Parses the collected body as one JSON value, then checks the status (2xx) and `ok` != false.
  shell::Result<shell::Json> judge(int status) const;

  size_t size() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

}  // namespace murel

// The client of the web application's desktop interface: JSON posts and the bounded reading of answers.
#pragma once

#include <string_view>

#include "model/state.h"
#include "shell/http.h"
#include "shell/json.h"
#include "shell/result.h"

namespace murel {

// POSTs `body` as compact JSON (keys in ascending byte order) to web_origin + path with the headers
// Origin, X-Murel-Review and Content-Type, then reads the answer with read_api_response. Never retries.
shell::Result<shell::Json> post_api(const State& state, std::string_view web_origin, std::string_view path,
                                    shell::Json body);

// Reads an answer of at most 65,536 bytes and returns its JSON value, or one failure text. The body is
// pulled chunk by chunk; reading stops at the first chunk that would cross the limit.
shell::Result<shell::Json> read_api_response(shell::http::Response response);

}  // namespace murel

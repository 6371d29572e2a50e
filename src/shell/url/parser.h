// The basic URL parser of the standard, the state machine over the whole input (parser.cpp).
#pragma once

#include <optional>
#include <string_view>

#include "shell/url.h"

namespace shell::url_detail {

// Writes the URL into `out`, a URL as default-constructed; false when the standard's parser returns
// failure (`out` then unspecified).
bool parse_with_state_machine(std::string_view input, const Url* base, Url& out);

}  // namespace shell::url_detail

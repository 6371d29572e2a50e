// The basic URL parser of the standard, the state machine over the whole input (parser.cpp).
#pragma once

#include <optional>
#include <string_view>

#include "shell/url.h"

namespace shell::url_detail {

// Nothing when the standard's parser returns failure.
std::optional<Url> parse_with_state_machine(std::string_view input, const Url* base);

}  // namespace shell::url_detail

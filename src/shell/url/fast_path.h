// The address the program meets most, an absolute http or https address already written the way the
// parser writes it back, taken in one pass over the input and one copy of it.
#pragma once

#include <optional>
#include <string_view>

#include "shell/url.h"

namespace shell::url_detail {

// The URL when `input` is such an address: the same URL the state machine gives for it, with any base
// (the input is absolute). Nothing when it is not one, and the state machine then decides: this never
// fails an address.
std::optional<Url> parse_normal_web_address(std::string_view input);

}  // namespace shell::url_detail

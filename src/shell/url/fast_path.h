// The address the program meets most, an absolute http or https address already written the way the
// parser writes it back, taken in one pass over the input and one copy of it.
#pragma once

#include <optional>
#include <string_view>

#include "shell/url.h"

namespace shell::url_detail {

// When `input` is such an address, writes into `out` (a URL as default-constructed) the same URL the
// state machine gives for it, with any base (the input is absolute), and returns true. False, with
// `out` untouched, when it is not one: the state machine then decides, this never fails an address.
bool parse_normal_web_address(std::string_view input, Url& out);

}  // namespace shell::url_detail

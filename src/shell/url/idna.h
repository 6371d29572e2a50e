// Domain to ASCII: UTS #46 ToASCII with the URL standard's options (CheckHyphens false, CheckBidi and
// CheckJoiners true, UseSTD3ASCIIRules false, non-transitional, no DNS length check).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::url_detail {

// `domain` is valid UTF-8. Returns the ASCII form, or nothing when the domain is invalid or the result
// would be empty.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace shell::url_detail

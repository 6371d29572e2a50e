// Domain to ASCII: UTS #46 ToASCII through ICU with the URL standard's options (CheckHyphens false,
// CheckBidi and CheckJoiners true, UseSTD3ASCIIRules false, non-transitional, no DNS length check), the
// processing the web engine applies to its own hosts.
#pragma once

#include <string>
#include <string_view>

namespace shell::url_detail {

// `domain` is valid UTF-8. Writes the ASCII form into `out` (its storage is reused) and returns true,
// or false when the domain is invalid or the result would be empty.
bool domain_to_ascii(std::string_view domain, std::string& out);

}  // namespace shell::url_detail

// The host parser of the URL standard and the host serialiser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::url_detail {

// Parses `input` (valid UTF-8, not yet percent-decoded) and writes the serialised host into `out` (its
// storage is reused): a domain, an IPv4 address in dotted decimal, an IPv6 address in brackets, or an
// opaque host (`is_opaque`, the host of a non-special URL). False on failure, `out` then unspecified.
bool parse_host(std::string_view input, bool is_opaque, std::string& out);

}  // namespace shell::url_detail

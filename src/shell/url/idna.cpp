#include "shell/url/idna.h"

#include <idn2.h>

#include <memory>

#include "shell/url/text.h"

namespace shell::url_detail {
namespace {

struct Idn2Free {
  void operator()(uint8_t* p) const { idn2_free(p); }
};

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // An ASCII domain is only lower-cased, "xn--" labels included (the URL standard passes them through
  // unchecked): with UseSTD3ASCIIRules false every ASCII code point is valid, and the caller checks
  // forbidden code points.
  if (is_ascii(domain)) {
    std::string out(domain);
    for (char& c : out) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    if (out.empty()) return std::nullopt;
    return out;
  }
  // libidn2 reads a terminated string: a NUL inside would cut the domain short. NUL stays NUL under
  // UTS #46 and is forbidden in a domain, so the answer is failure either way.
  if (domain.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string input(domain);
  uint8_t* raw = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()), &raw, IDN2_NONTRANSITIONAL);
  std::unique_ptr<uint8_t, Idn2Free> output(raw);
  if (rc != IDN2_OK || !output) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(output.get()));
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace shell::url_detail

// The fast path of Url::parse. An address qualifies when the state machine would hand it back byte for
// byte:
//   "http://" or "https://" in lower case, right before the host (no third slash, no credentials);
//   a host of lower-case letters, digits, "-" and ".", not empty, not ending in "." and whose last label
//   does not begin with a digit (so it never reads as an IPv4 address), with no "xn--" in it (IDNA
//   labels are left to the host parser);
//   an optional port of 1 to 5 digits, at most 65535, without a leading zero and not the scheme's default;
//   a path that begins with "/" and holds no "." or ".." segment, no "\" (a slash in these schemes), no
//   "%" (it may spell a dot) and nothing the path set encodes;
//   then a query and a fragment with nothing their sets encode ("%" and "\" are plain bytes there).
// No byte at or below the space is anywhere in such an address, so the input needs no trimming, and
// no byte at or above 0x7F, so it is valid UTF-8 and nothing in it maps under IDNA.
#include "fast_path.h"

#include <array>
#include <cstdint>
#include <limits>

#include "percent.h"
#include "text.h"

namespace shell {

// Fills the URL's fields; a class of its own so that url.h can befriend it.
class UrlFastPath {
 public:
  static bool parse(std::string_view in, Url& out);
};

namespace {

using namespace url_detail;

// What each byte may be in the address, one bit per part, from the same encode sets the state machine
// uses for the path, the query and the fragment of a special URL. A path segment ends at "/".
enum : uint8_t { kHostByte = 1, kSegmentByte = 2, kQueryByte = 4, kFragmentByte = 8 };

constexpr std::array<uint8_t, 256> byte_classes() {
  std::array<uint8_t, 256> classes{};
  for (unsigned i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    uint8_t bits = 0;
    if ((c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '.') bits |= kHostByte;
    if (!kPathSet.contains(c) && c != '/' && c != '\\' && c != '%') bits |= kSegmentByte;
    if (!kSpecialQuerySet.contains(c)) bits |= kQueryByte;
    if (!kFragmentSet.contains(c)) bits |= kFragmentByte;
    classes[i] = bits;
  }
  return classes;
}
constexpr std::array<uint8_t, 256> kByteClasses = byte_classes();
static_assert(!(kByteClasses['?'] & kSegmentByte) && !(kByteClasses['#'] & kQueryByte) &&
              (kByteClasses['#'] & kFragmentByte) && !(kByteClasses['\''] & kQueryByte) &&
              (kByteClasses['\\'] & kQueryByte) && !(kByteClasses[' '] & kFragmentByte));

bool is(char c, uint8_t part) { return (kByteClasses[static_cast<unsigned char>(c)] & part) != 0; }

// The index of the first byte from `p` on that is not of `part`.
size_t skip(std::string_view in, size_t p, uint8_t part) {
  while (p < in.size() && is(in[p], part)) ++p;
  return p;
}

bool is_dot_segment(std::string_view segment) { return segment == "." || segment == ".."; }

}  // namespace

bool UrlFastPath::parse(std::string_view in, Url& url) {
  uint16_t default_port = 0;
  size_t p = 0;
  if (in.starts_with("https://")) {
    default_port = 443;
    p = 8;
  } else if (in.starts_with("http://")) {
    default_port = 80;
    p = 7;
  } else {
    return false;
  }
  if (in.size() > std::numeric_limits<uint32_t>::max()) return false;
  const size_t scheme_end = p - 3;

  const size_t host_begin = p;
  p = skip(in, p, kHostByte);
  const std::string_view host = in.substr(host_begin, p - host_begin);
  if (host.empty() || host.back() == '.' || host.find("xn--") != std::string_view::npos) return false;
  const size_t last_label = host.rfind('.') + 1;  // 0 when there is only one label
  if (is_ascii_digit(static_cast<unsigned char>(host[last_label]))) return false;
  const size_t host_end = p;

  std::optional<uint16_t> port;
  if (p < in.size() && in[p] == ':') {
    const size_t digits = ++p;
    uint32_t value = 0;
    while (p < in.size() && p - digits < 6 && is_ascii_digit(static_cast<unsigned char>(in[p])))
      value = value * 10 + static_cast<uint32_t>(in[p++] - '0');
    const size_t length = p - digits;
    if (length == 0 || length > 5 || (in[digits] == '0' && length > 1) || value > 65535 ||
        value == default_port)
      return false;
    port = static_cast<uint16_t>(value);
  }

  if (p == in.size() || in[p] != '/') return false;
  const size_t path_begin = p;
  for (size_t segment = p + 1;; segment = p + 1) {
    p = skip(in, segment, kSegmentByte);
    if (is_dot_segment(in.substr(segment, p - segment))) return false;
    if (p == in.size() || in[p] != '/') break;
  }
  const size_t path_end = p;

  std::optional<uint32_t> query_begin, fragment_begin;
  if (p < in.size() && in[p] == '?') {
    query_begin = static_cast<uint32_t>(++p);
    p = skip(in, p, kQueryByte);
  }
  if (p < in.size() && in[p] == '#') {
    fragment_begin = static_cast<uint32_t>(++p);
    p = skip(in, p, kFragmentByte);
  }
  if (p != in.size()) return false;

  url.href_.assign(in);
  url.scheme_end_ = static_cast<uint32_t>(scheme_end);
  url.username_begin_ = url.username_end_ = url.password_begin_ = url.password_end_ =
      static_cast<uint32_t>(host_begin);
  url.has_host_ = true;
  url.host_begin_ = static_cast<uint32_t>(host_begin);
  url.host_end_ = static_cast<uint32_t>(host_end);
  url.port_ = port;
  url.path_begin_ = static_cast<uint32_t>(path_begin);
  url.path_end_ = static_cast<uint32_t>(path_end);
  url.query_begin_ = query_begin;
  url.fragment_begin_ = fragment_begin;
  return true;
}

bool url_detail::parse_normal_web_address(std::string_view input, Url& out) {
  return UrlFastPath::parse(input, out);
}

}  // namespace shell

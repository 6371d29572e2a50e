#include "host.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "idna.h"
#include "percent.h"
#include "text.h"

namespace shell::url_detail {
namespace {

// The forbidden host and domain code points as one table each, looked up inline for every byte.
struct CodePointTable {
  std::array<bool, 256> forbidden{};
  constexpr bool operator()(unsigned char c) const { return forbidden[c]; }
};

constexpr CodePointTable forbidden_host_table() {
  CodePointTable table;
  for (unsigned char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17)) table.forbidden[c] = true;
  return table;
}

constexpr CodePointTable forbidden_domain_table() {
  CodePointTable table = forbidden_host_table();
  for (unsigned c = 0; c <= 0x1F; ++c) table.forbidden[c] = true;
  table.forbidden['%'] = true;
  table.forbidden[0x7F] = true;
  return table;
}

constexpr CodePointTable is_forbidden_host_code_point = forbidden_host_table();
constexpr CodePointTable is_forbidden_domain_code_point = forbidden_domain_table();
static_assert(is_forbidden_host_code_point('|') && is_forbidden_host_code_point('\0') &&
              !is_forbidden_host_code_point('%') && is_forbidden_domain_code_point('%'));

// ---- IPv4 ------------------------------------------------------------------------------------------

// Parses one part of an IPv4 address: decimal, octal with a leading "0", hex with "0x". Values beyond
// 32 bits saturate, which the caller rejects in the same way as the exact value.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  constexpr uint64_t kSaturated = uint64_t{1} << 40;
  uint64_t value = 0;
  for (char ch : input) {
    const auto c = static_cast<unsigned char>(ch);
    unsigned digit;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<unsigned>(hex_value(c));
    } else if (radix != 16 && c >= '0' && c < '0' + radix) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

bool ends_in_a_number(std::string_view input) {
  // The last part, after the last "." (one trailing "." is ignored). An empty part is not a number.
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(static_cast<unsigned char>(c));
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  std::array<uint64_t, 4> numbers{};
  size_t count = 0;
  size_t begin = 0;
  for (size_t i = 0; i <= input.size(); ++i) {
    if (i < input.size() && input[i] != '.') continue;
    if (count == 4) return std::nullopt;
    const auto number = parse_ipv4_number(input.substr(begin, i - begin));
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    begin = i + 1;
  }
  for (size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const uint64_t last = numbers[count - 1];
  if (last >= (uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  uint64_t address = last;
  for (size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(address);
}

void serialize_ipv4(uint32_t address, std::string& out) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

// ---- IPv6 ------------------------------------------------------------------------------------------

std::optional<std::array<uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<uint16_t, 8> address{};
  size_t piece_index = 0;
  std::optional<size_t> compress;
  size_t p = 0;
  const size_t n = input.size();
  auto at = [&](size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece_index;
  }
  while (at(p) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && at(p) != -1 && is_ascii_hex_digit(static_cast<unsigned char>(at(p)))) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<unsigned char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at(p) == -1 || !is_ascii_digit(static_cast<unsigned char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_ascii_digit(static_cast<unsigned char>(at(p)))) {
          const unsigned number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

void serialize_ipv6(const std::array<uint16_t, 8>& address, std::string& out) {
  // The first longest run of two or more zero pieces is written as "::".
  size_t best_begin = 8, best_length = 1;
  for (size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_begin = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('[');
  bool ignore0 = false;
  for (size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best_begin) {
      out += (i == 0) ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (v >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
}

bool parse_opaque_host(std::string_view input, std::string& out) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return false;
  }
  out.reserve(input.size());
  append_encoded(input, kC0ControlSet, out);
  return true;
}

// For the common domain, ASCII without "%", domain to ASCII is only lower-casing. One table gives, per
// byte, its lower-case form, 0 for a forbidden code point (NUL is one) or 0xFF for a byte that needs
// the full processing.
constexpr std::array<unsigned char, 256> plain_domain_bytes() {
  std::array<unsigned char, 256> table{};
  for (unsigned c = 0; c < 0x80; ++c)
    table[c] = is_forbidden_domain_code_point(static_cast<unsigned char>(c))
                   ? 0
                   : ascii_lower(static_cast<unsigned char>(c));
  for (unsigned c = 0x80; c < 0x100; ++c) table[c] = 0xFF;
  table['%'] = 0xFF;
  return table;
}
constexpr std::array<unsigned char, 256> kPlainDomainBytes = plain_domain_bytes();

// Lower-cases a plain domain into `out`, testing for forbidden code points in the same pass; false when
// the domain is not plain. A forbidden code point leaves `out` empty, which the caller refuses as it
// refuses an empty host.
bool lower_plain_ascii(std::string_view input, std::string& out) {
  out.resize(input.size());
  bool forbidden = false;
  for (size_t i = 0; i < input.size(); ++i) {
    const unsigned char lowered = kPlainDomainBytes[static_cast<unsigned char>(input[i])];
    if (lowered == 0xFF) return false;
    forbidden |= lowered == 0;
    out[i] = static_cast<char>(lowered);
  }
  if (forbidden) out.clear();
  return true;
}

}  // namespace

bool parse_host(std::string_view input, bool is_opaque, std::string& out) {
  out.clear();
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return false;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return false;
    serialize_ipv6(*address, out);
    return true;
  }
  if (is_opaque) return parse_opaque_host(input, out);

  if (!lower_plain_ascii(input, out)) {
    // The input is valid UTF-8 already; only percent-decoding can make it invalid again.
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
      decoded = percent_decode(input);
      if (!is_valid_utf8(decoded)) {
        std::string sanitized;
        append_utf8_sanitized(decoded, sanitized);
        decoded = std::move(sanitized);
      }
      domain = decoded;
    }
    // Forbidden code points are looked for in the ASCII form only: mapping can turn a sequence that
    // holds one ("<" and a combining long solidus) into a valid letter.
    if (!domain_to_ascii(domain, out)) return false;
    for (char c : out) {
      if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return false;
    }
  } else if (out.empty()) {
    return false;
  }
  if (ends_in_a_number(out)) {
    const auto address = parse_ipv4(out);
    if (!address) return false;
    out.clear();
    serialize_ipv4(*address, out);
  }
  return true;
}

}  // namespace shell::url_detail

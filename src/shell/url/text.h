// Character classes and UTF-8 clean-up used by the URL parser. Everything works on UTF-8 bytes: the
// parser's decisions only look at ASCII, and a non-ASCII code point is handled as its byte sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/utf8.h"

namespace shell::url_detail {

constexpr bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool is_ascii_alphanumeric(unsigned char c) { return is_ascii_digit(c) || is_ascii_alpha(c); }
constexpr bool is_ascii_hex_digit(unsigned char c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}
// Appends `text` with its ASCII upper-case letters in lower case.
inline void append_lowered(std::string_view text, std::string& out) {
  const size_t from = out.size();
  out.append(text);
  for (size_t i = from; i < out.size(); ++i)
    out[i] = static_cast<char>(ascii_lower(static_cast<unsigned char>(out[i])));
}
constexpr int hex_value(unsigned char c) { return is_ascii_digit(c) ? c - '0' : ((c | 0x20) - 'a' + 10); }

// Two code points: an ASCII letter, then ":" or "|" (":" only when `normalized`).
constexpr bool is_windows_drive_letter(std::string_view s, bool normalized = false) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || (!normalized && s[1] == '|'));
}

// The text begins with a drive letter that is followed by nothing or by "/", "\", "?" or "#".
constexpr bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The parser's input: invalid UTF-8 read as U+FFFD, leading and trailing C0 controls and spaces cut off,
// every tab and newline removed. Returns `in` itself when it needs none of that, else a view of
// `storage`.
std::string_view prepare_input(std::string_view in, std::string& storage);

}  // namespace shell::url_detail

// UTF-8 decoding by the rules of the WHATWG Encoding standard: each maximal ill-formed subpart of a
// sequence reads as one U+FFFD, so that any byte string has exactly one reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

struct Utf8Char {
  char32_t code = kReplacementCharacter;  // the scalar value; U+FFFD for ill-formed bytes
  std::size_t size = 1;                   // the bytes it took, at least one
  bool valid = false;                     // false: the bytes were ill-formed
};

// Reads the character that starts at `pos` (which must be inside `text`). An ill-formed sequence
// takes its lead byte and the continuation bytes accepted so far; the byte that broke it starts the
// next character. Inline: the URL parser calls it for every non-ASCII byte it reads.
constexpr Utf8Char decode_utf8(std::string_view text, std::size_t pos) {
  const auto first = static_cast<unsigned char>(text[pos]);
  if (first < 0x80) return {first, 1, true};
  int needed = 0;
  char32_t code = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    needed = 1;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    if (first == 0xE0) lower = 0xA0;  // no overlong forms
    if (first == 0xED) upper = 0x9F;  // no surrogates
    needed = 2;
    code = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    if (first == 0xF0) lower = 0x90;  // no overlong forms
    if (first == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    needed = 3;
    code = first & 0x07;
  } else {
    return {};
  }
  std::size_t size = 1;
  for (int i = 0; i < needed; ++i, ++size) {
    if (pos + size >= text.size()) return {kReplacementCharacter, size, false};
    const auto next = static_cast<unsigned char>(text[pos + size]);
    if (next < lower || next > upper) return {kReplacementCharacter, size, false};
    code = (code << 6) | (next & 0x3F);
    lower = 0x80;
    upper = 0xBF;
  }
  return {code, size, true};
}

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// Appends `in` to `out` with each ill-formed subpart replaced by U+FFFD.
void append_utf8_sanitized(std::string_view in, std::string& out);

}  // namespace shell

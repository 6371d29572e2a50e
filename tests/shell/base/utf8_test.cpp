// The one UTF-8 reading that the URL parser and the page panels share.
#include "shell/utf8.h"

#include <gtest/gtest.h>

namespace {

// The replacement character's encoding is held as a std::string so that the cases can build
// expected outputs with +.
const std::string kFffd(shell::kReplacementUtf8);

struct Utf8Case {
  const char* name;
  std::string input;
  // The same case also drives is_valid_utf8: an input counts as valid exactly when sanitizing
  // leaves it unchanged.
  std::string sanitized;  // each maximal ill-formed subpart read as one U+FFFD
};

TEST(Utf8, ReadsEachMaximalIllFormedSubpartAsOneReplacement) {
  // A valid prefix cut short becomes one replacement; a byte that cannot extend its prefix stands
  // alone. For example, E0 80 AF gives three replacements because 80 cannot follow E0. The
  // truncated x F0 9F 98 gives one, since those three bytes form a valid prefix. In E2 C3 A9, C3
  // breaks E2's sequence and then starts a character of its own.
  const Utf8Case cases[] = {
      {"empty", "", ""},
      {"ASCII with a NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"the replacement character itself", kFffd, kFffd},
      {"highest scalar value", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"stray continuation bytes", "a\x80\xBF", "a" + kFffd + kFffd},
      {"lead bytes that start nothing", "\xC0\xC1\xF5\xFF", kFffd + kFffd + kFffd + kFffd},
      {"overlong two-byte form", "\xC0\xAF", kFffd + kFffd},
      {"overlong three-byte form", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", kFffd + kFffd + kFffd + kFffd},
      {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"truncated four-byte form at the end", "x\xF0\x9F\x98", "x" + kFffd},
      {"truncated form before ASCII", "\xE2\x82z", kFffd + "z"},
      {"the breaking byte starts the next character", "\xE2\xC3\xA9", kFffd + "\xC3\xA9"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from "<" checks that append_utf8_sanitized appends to the output rather than
    // replacing it.
    std::string out = "<";
    shell::append_utf8_sanitized(c.input, out);
    EXPECT_EQ(out, "<" + c.sanitized);
    // The replacement-character case shows that a literal U+FFFD in the input is still valid
    // input.
    EXPECT_EQ(shell::is_valid_utf8(c.input), c.input == c.sanitized);
    // Whatever the input, the sanitized output must itself be valid UTF-8.
    EXPECT_TRUE(shell::is_valid_utf8(out));
  }
}

TEST(Utf8, DecodesScalarValuesAndNeverReadsPastTheEnd) {
  struct DecodeCase {
    std::string text;
    char32_t code;
    std::size_t size;
    bool valid;
  };
  const DecodeCase cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", U'\u00E9', 2, true},
      {"\xE2\x82\xAC", U'\u20AC', 3, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\xF0\x9F\x98", shell::kReplacementCharacter, 3, false},
      {"\xF0", shell::kReplacementCharacter, 1, false},
      {"\xED\xBF\xBF", shell::kReplacementCharacter, 1, false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const shell::Utf8Char read = shell::decode_utf8(c.text, 0);
    EXPECT_EQ(read.code, c.code);
    EXPECT_EQ(read.size, c.size);
    EXPECT_EQ(read.valid, c.valid);
  }
  // Every two-byte string: the reading stays inside the text and covers it.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string text{static_cast<char>(a), static_cast<char>(b)};
      std::size_t pos = 0;
      while (pos < text.size()) pos += shell::decode_utf8(text, pos).size;
      ASSERT_EQ(pos, 2u) << a << " " << b;
    }
  }
}

}  // namespace

// The clean-up of the parser's input looks at every byte: one byte out of the plain range (a control,
// a space, a tab or newline, DEL's neighbours, a non-ASCII byte), at any position of inputs of every
// length around the eight-byte steps of its first check, is trimmed, removed or replaced as it must be.
#include <gtest/gtest.h>

#include <string>

#include "text.h"

namespace {

using shell::url_detail::prepare_input;

// What the input must become when `byte` is its only byte outside 0x21 to 0x7F.
std::string expected_of(std::string input, size_t at, unsigned char byte) {
  if (byte >= 0x80) return input.replace(at, 1, "\xEF\xBF\xBD");     // a lone non-ASCII byte is invalid UTF-8
  if (byte == 0x7F) return input;                                    // DEL is kept (and encoded later)
  if (at == 0 || at + 1 == input.size()) return input.erase(at, 1);  // C0 and space: trimmed at the ends
  if (byte == '\t' || byte == '\n' || byte == '\r') return input.erase(at, 1);
  return input;
}

TEST(UrlInput, EveryByteOutsideThePlainRangeIsSeenAtEveryPosition) {
  const unsigned char bytes[] = {0x00, 0x01, 0x09, 0x0A, 0x0D, 0x1F, 0x20,
                                 0x7F, 0x80, 0xA0, 0xA1, 0xC3, 0xFF};
  for (size_t length = 1; length <= 26; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (unsigned char byte : bytes) {
        std::string input(length, 'a');
        input[at] = static_cast<char>(byte);
        std::string storage;
        EXPECT_EQ(std::string(prepare_input(input, storage)), expected_of(input, at, byte))
            << "length " << length << ", byte " << int(byte) << " at " << at;
      }
    }
  }
}

TEST(UrlInput, PlainInputIsUsedAsItIs) {
  for (size_t length = 0; length <= 26; ++length) {
    std::string input;
    for (size_t i = 0; i < length; ++i) input.push_back(static_cast<char>(0x21 + (i * 7) % 0x5F));
    std::string storage;
    const std::string_view out = prepare_input(input, storage);
    EXPECT_EQ(out.data(), input.data());
    EXPECT_EQ(out.size(), input.size());
  }
}

}  // namespace

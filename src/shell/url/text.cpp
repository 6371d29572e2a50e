#include "text.h"

#include <cstdint>
#include <cstring>

namespace shell::url_detail {
namespace {

// No byte at or below the space and none at or above 0x80, eight bytes at a step: a byte below 0x21
// sets its high bit when 0x21 is taken from it (a borrow it passes on only marks bytes above it, which
// cannot hide it), a byte from 0x80 has it set already.
bool is_plain(std::string_view in) {
  constexpr uint64_t kEach = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x80 * kEach;
  uint64_t marks = 0;
  if (in.size() < 8) {
    for (char ch : in) {
      const uint64_t c = static_cast<unsigned char>(ch);
      marks |= (c - 0x21) | c;
    }
    return (marks & 0x80) == 0;
  }
  auto word_at = [&](size_t i) {
    uint64_t word;
    std::memcpy(&word, in.data() + i, sizeof word);
    return word;
  };
  for (size_t i = 0; i + 8 <= in.size(); i += 8) {
    const uint64_t word = word_at(i);
    marks |= (word - 0x21 * kEach) | word;
  }
  const uint64_t last = word_at(in.size() - 8);  // the last eight bytes, overlapping the steps before
  marks |= (last - 0x21 * kEach) | last;
  return (marks & kHighBits) == 0;
}

}  // namespace

std::string_view prepare_input(std::string_view in, std::string& storage) {
  // Most addresses hold no control, space or non-ASCII byte at all: one pass tells.
  if (is_plain(in)) return in;

  size_t begin = 0, end = in.size();
  while (begin < end && static_cast<unsigned char>(in[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(in[end - 1]) <= 0x20) --end;
  in = in.substr(begin, end - begin);

  bool has_tab_or_newline = false, has_non_ascii = false;
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    has_tab_or_newline = has_tab_or_newline || c == '\t' || c == '\n' || c == '\r';
    has_non_ascii = has_non_ascii || c >= 0x80;
  }
  const bool valid = !has_non_ascii || is_valid_utf8(in);
  if (!has_tab_or_newline && valid) return in;

  // Decode first, then drop tabs and newlines: a tab inside a broken sequence must not join its halves.
  std::string decoded;
  if (!valid) {
    append_utf8_sanitized(in, decoded);
    in = decoded;
  }
  storage.clear();
  storage.reserve(in.size());
  for (char c : in) {
    if (c != '\t' && c != '\n' && c != '\r') storage.push_back(c);
  }
  return storage;
}

}  // namespace shell::url_detail

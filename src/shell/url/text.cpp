#include "text.h"

namespace shell::url_detail {
std::string_view prepare_input(std::string_view in, std::string& storage) {
  // Most addresses hold no control, space or non-ASCII byte at all: one pass tells.
  bool plain = true;
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    plain &= c > 0x20 && c < 0x80;
  }
  if (plain) return in;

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

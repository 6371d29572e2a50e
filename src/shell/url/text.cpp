#include "text.h"

namespace shell::url_detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Walks `in` with the WHATWG UTF-8 decoder. `on_valid(begin, end)` receives each well-formed run of
// bytes, `on_invalid()` each place where the decoder yields U+FFFD. Returns true when there was none.
template <class Valid, class Invalid>
bool decode(std::string_view in, Valid on_valid, Invalid on_invalid) {
  size_t run_begin = 0;
  size_t i = 0;
  bool clean = true;
  const size_t n = in.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int needed = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed = 2;
      if (b == 0xE0) lower = 0xA0;
      if (b == 0xED) upper = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed = 3;
      if (b == 0xF0) lower = 0x90;
      if (b == 0xF4) upper = 0x8F;
    }
    size_t j = i + 1;
    int seen = 0;
    while (seen < needed && j < n) {
      const auto t = static_cast<unsigned char>(in[j]);
      if (t < lower || t > upper) break;
      lower = 0x80;
      upper = 0xBF;
      ++seen;
      ++j;
    }
    if (needed != 0 && seen == needed) {
      i = j;
      continue;
    }
    // Invalid: the lead byte and the continuation bytes accepted so far make one U+FFFD; the byte that
    // broke the sequence is read again as the start of a new one.
    clean = false;
    if (i > run_begin) on_valid(run_begin, i);
    on_invalid();
    i = (needed == 0) ? i + 1 : j;
    run_begin = i;
  }
  if (n > run_begin) on_valid(run_begin, n);
  return clean;
}

}  // namespace

void append_utf8_sanitized(std::string_view in, std::string& out) {
  decode(
      in, [&](size_t b, size_t e) { out.append(in.substr(b, e - b)); }, [&] { out.append(kReplacement); });
}

bool is_valid_utf8(std::string_view in) {
  return decode(
      in, [](size_t, size_t) {}, [] {});
}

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

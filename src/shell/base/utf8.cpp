/*
 * Checks and repairs UTF-8: ASCII bytes advance one at a time, and other bytes go through
 * decode_utf8 and skip the size it reports.
 */
#include "shell/utf8.h"

namespace shell {

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(text, i);
    if (!c.valid) return false;
    i += c.size;
  }
  return true;
}

void append_utf8_sanitized(std::string_view in, std::string& out) {
  std::size_t run = 0;  // the start of the well-formed bytes not yet copied
  for (std::size_t i = 0; i < in.size();) {
    if (static_cast<unsigned char>(in[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(in, i);
    if (!c.valid) {
      out.append(in.substr(run, i - run));
      out.append(kReplacementUtf8);
      // Valid bytes are copied in runs; each invalid sequence becomes one replacement, and the
      // next run starts after it.
      run = i + c.size;
    }
    i += c.size;
  }
  out.append(in.substr(run));
}

}  // namespace shell

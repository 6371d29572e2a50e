/*
 * Decodes percent-escapes in a byte string with the hex helpers of text.h. Bytes outside a
 * complete escape, non-ASCII ones included, pass through unchanged.
 */
#include "percent.h"

#include "text.h"

namespace shell::url_detail {

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Both digits must exist and be hex, so a trailing "%4" or "%zz" is copied byte by byte; "%4a"
    // gives 4*16+10 = 0x4A.
    if (c == '%' && i + 2 < text.size() && is_ascii_hex_digit(static_cast<unsigned char>(text[i + 1])) &&
        is_ascii_hex_digit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(hex_value(static_cast<unsigned char>(text[i + 1])) * 16 +
                                      hex_value(static_cast<unsigned char>(text[i + 2]))));
      // Skips the two digits; the loop's ++i then moves past them.
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace shell::url_detail

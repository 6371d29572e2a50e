// Percent-encode sets of the URL standard and percent-encoding and -decoding of UTF-8 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell::url_detail {

// A set of bytes to encode. Bytes 0x80 and above are in every set (each byte of a non-ASCII code point
// is encoded), so encoding the bytes one by one is the same as encoding code points.
class EncodeSet {
 public:
  constexpr bool contains(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1U; }

  static constexpr EncodeSet c0_control() {
    EncodeSet s;
    for (unsigned c = 0; c < 0x20; ++c) s.add(static_cast<unsigned char>(c));
    for (unsigned c = 0x7F; c < 0x100; ++c) s.add(static_cast<unsigned char>(c));
    return s;
  }
  constexpr EncodeSet with(std::string_view chars) const {
    EncodeSet s = *this;
    for (char c : chars) s.add(static_cast<unsigned char>(c));
    return s;
  }

 private:
  constexpr void add(unsigned char c) { bits_[c >> 6] |= uint64_t{1} << (c & 63); }
  std::array<uint64_t, 4> bits_{};
};

inline constexpr EncodeSet kC0ControlSet = EncodeSet::c0_control();
inline constexpr EncodeSet kFragmentSet = kC0ControlSet.with(" \"<>`");
inline constexpr EncodeSet kQuerySet = kC0ControlSet.with(" \"#<>");
inline constexpr EncodeSet kSpecialQuerySet = kQuerySet.with("'");
inline constexpr EncodeSet kPathSet = kQuerySet.with("?^`{}");
inline constexpr EncodeSet kUserinfoSet = kPathSet.with("/:;=@[\\]|");

// Appends byte `c` to `out`, as "%XX" (upper-case hex) when it is in `set`.
inline void append_encoded(unsigned char c, const EncodeSet& set, std::string& out) {
  if (!set.contains(c)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[c >> 4], kHex[c & 15]};
  out.append(encoded, 3);
}

inline void append_encoded(std::string_view text, const EncodeSet& set, std::string& out) {
  for (char c : text) append_encoded(static_cast<unsigned char>(c), set, out);
}

// Replaces each "%" followed by two hex digits with the byte they spell; everything else is kept.
std::string percent_decode(std::string_view text);

}  // namespace shell::url_detail

// The default window icon: a 32 x 32 RGBA square in #36586b with rounded transparent corners and a
// white "M", drawn in code.
#pragma once

#include <array>
#include <cstdint>

namespace murel {

inline constexpr int kIconSize = 32;
using IconPixels = std::array<uint8_t, kIconSize * kIconSize * 4>;

// Rows top to bottom, red, green, blue, alpha, not premultiplied. Drawn once, kept for the process.
const IconPixels& default_icon_pixels();

}  // namespace murel

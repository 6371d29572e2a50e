/*
 * Draws the default window icon pixel by pixel: each pixel is sampled at a 4 x 4 grid of points,
 * points outside the rounded square are dropped, and each remaining point counts as white if it
 * lies within the stroke half-width of one of the letter's segments, and as blue otherwise. A
 * pixel's colour is the average over its covered points and its alpha is the covered share, so the
 * edges blend. default_icon_pixels draws once into a function-local static.
 */
#include "app_icon.h"

#include <algorithm>
#include <cmath>

namespace murel {
namespace {

constexpr double kCornerRadius = 6.0;
constexpr double kStrokeHalfWidth = 1.75;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Point {
  double x, y;
};

// The letter as four strokes on the 32 x 32 grid.
constexpr Point kStrokes[][2] = {
    {{9.5, 23.0}, {9.5, 9.0}},
    {{9.5, 9.0}, {16.0, 18.0}},
    {{16.0, 18.0}, {22.5, 9.0}},
    {{22.5, 9.0}, {22.5, 23.0}},
};

// Projects p onto the line through a and b, then clamps t to [0, 1] so the nearest point stays on
// the segment; a and b must differ, as they do in every stroke.
double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Clamps p into the inner square [6, 26] and measures the distance back to p. For example, (16,
// 0.5) clamps to (16, 6), a distance of 5.5, so it is inside; (0.5, 0.5) clamps to (6, 6), about
// 7.78 away, so it is outside.
bool inside_rounded_square(Point p) {
  const double lo = kCornerRadius, hi = kIconSize - kCornerRadius;
  const double cx = std::clamp(p.x, lo, hi), cy = std::clamp(p.y, lo, hi);
  return std::hypot(p.x - cx, p.y - cy) <= kCornerRadius;
}

bool on_letter(Point p) {
  return std::any_of(std::begin(kStrokes), std::end(kStrokes), [&](const auto& stroke) {
    return distance_to_segment(p, stroke[0], stroke[1]) <= kStrokeHalfWidth;
  });
}

IconPixels draw() {
  constexpr double kBlue[3] = {0x36, 0x58, 0x6b};
  IconPixels pixels{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      double colour[3] = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Sub-point offsets are 0.125, 0.375, 0.625 and 0.875 within the pixel.
          const Point p{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples};
          if (!inside_rounded_square(p)) continue;
          ++covered;
          const bool white = on_letter(p);
          for (int c = 0; c < 3; ++c) colour[c] += white ? 255.0 : kBlue[c];
        }
      }
      uint8_t* out = &pixels[(static_cast<size_t>(y) * kIconSize + x) * 4];
      // pixels was value-initialised, so a skipped pixel stays all zero.
      if (covered == 0) continue;  // fully transparent corner pixel
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(colour[c] / covered));
      // For example, 8 of 16 covered points gives lround(127.5) = 128.
      out[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
    }
  }
  return pixels;
}

}  // namespace

const IconPixels& default_icon_pixels() {
  static const IconPixels pixels = draw();
  return pixels;
}

}  // namespace murel

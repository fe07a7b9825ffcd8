#pragma once

#include <cstdint>
#include <vector>

#include "host/desktop/Geometry.h"

namespace r50::desktop {

// The window's shape from a faceplate picture: every pixel that is not background belongs to
// the window. Background is the key colour magenta (0xFF00FF) within a tolerance of 0x10 per
// channel upwards (so red and blue exactly 0xFF, green 0x00 to 0x10), or a fully transparent
// pixel of a picture with an alpha channel.
class ShapeRegion {
 public:
  static constexpr std::uint32_t kKeyColour = 0xFF00FF;
  static constexpr int kTolerance = 0x10;

  // `pixel` is 0xAARRGGBB.
  static bool isBackground(std::uint32_t pixel);

  // The opaque part of a picture of `width` x `height` pixels, rows `stride` pixels apart: each
  // run of opaque pixels in a row as a rectangle one pixel high, sorted by row, then column.
  static std::vector<Rect> opaqueRuns(const std::uint32_t* pixels, int width, int height,
                                      int stride);
};

}  // namespace r50::desktop

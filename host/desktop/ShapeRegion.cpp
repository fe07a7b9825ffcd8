/*
 * Classes pixels as background by colour or zero alpha, and scans rows for runs of the remaining
 * pixels.
 */
#include "host/desktop/ShapeRegion.h"

#include <cstddef>

namespace r50::desktop {

namespace {
bool withinTolerance(std::uint32_t value, std::uint32_t key) {
  // The tolerance only goes upward: a key byte of 0xFF accepts just 0xFF, and a key byte of 0
  // accepts 0 to 0x10.
  return value >= key && value <= key + ShapeRegion::kTolerance;
}
}  // namespace

bool ShapeRegion::isBackground(std::uint32_t pixel) {
  // Zero alpha is background whatever the colour bytes.
  if ((pixel >> 24) == 0) return true;
  return withinTolerance((pixel >> 16) & 0xFF, (kKeyColour >> 16) & 0xFF) &&
         withinTolerance((pixel >> 8) & 0xFF, (kKeyColour >> 8) & 0xFF) &&
         withinTolerance(pixel & 0xFF, kKeyColour & 0xFF);
}

std::vector<Rect> ShapeRegion::opaqueRuns(const std::uint32_t* pixels, int width, int height,
                                          int stride) {
  std::vector<Rect> runs;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    int x = 0;
    while (x < width) {
      while (x < width && isBackground(row[x])) ++x;
      if (x == width) break;
      const int start = x;
      while (x < width && !isBackground(row[x])) ++x;
      // A row B O O B O gives runs at x 1 width 2 and x 4 width 1.
      runs.push_back({start, y, x - start, 1});
    }
  }
  return runs;
}

}  // namespace r50::desktop

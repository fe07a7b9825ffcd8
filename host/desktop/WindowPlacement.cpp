#include "host/desktop/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace r50::desktop {

namespace {
// The length of [start, start + length) that lies inside [areaStart, areaEnd), computed wide so
// that positions near the ends of the integer range cannot overflow.
std::int64_t overlap(std::int64_t start, std::int64_t length, std::int64_t areaStart,
                     std::int64_t areaEnd) {
  return std::min(start + length, areaEnd) - std::max(start, areaStart);
}
}  // namespace

Point WindowPlacement::place(std::optional<Point> remembered, int width, int height,
                             std::span<const Rect> workAreas, Rect screen) {
  if (remembered) {
    for (const Rect& area : workAreas) {
      const std::int64_t needX = std::min<std::int64_t>(kMinimumVisible, std::min(width, area.width));
      const std::int64_t needY =
          std::min<std::int64_t>(kMinimumVisible, std::min(height, area.height));
      if (overlap(remembered->x, width, area.x, area.right()) >= needX &&
          overlap(remembered->y, height, area.y, area.bottom()) >= needY) {
        return *remembered;
      }
    }
  }
  return {screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2};
}

}  // namespace r50::desktop

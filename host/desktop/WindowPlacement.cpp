#include "host/desktop/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include "host/desktop/KeyButtonTable.h"

namespace r50::desktop {

namespace {

// The area two rectangles share, computed wide so that positions near the ends of the integer
// range cannot overflow.
std::int64_t overlapArea(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                         const Rect& area) {
  const std::int64_t across =
      std::min<std::int64_t>(x + width, area.right()) - std::max<std::int64_t>(x, area.x);
  const std::int64_t down =
      std::min<std::int64_t>(y + height, area.bottom()) - std::max<std::int64_t>(y, area.y);
  return across > 0 && down > 0 ? across * down : 0;
}

bool inside(std::int64_t x, std::int64_t y, const Rect& r, const Rect& area) {
  return x + r.x >= area.x && y + r.y >= area.y && x + r.right() <= area.right() &&
         y + r.bottom() <= area.bottom();
}

// One axis of the fallback: centred in the area, kept inside it when it fits, else with the
// keys' span inside it (or at least its start, when the keys are larger than the area).
int fit(int areaStart, int areaLength, int windowLength, int keysStart, int keysEnd) {
  std::int64_t at = areaStart + (std::int64_t{areaLength} - windowLength) / 2;
  if (windowLength <= areaLength) return static_cast<int>(at);
  at = std::min<std::int64_t>(at, std::int64_t{areaStart} + areaLength - keysEnd);
  at = std::max<std::int64_t>(at, std::int64_t{areaStart} - keysStart);
  return static_cast<int>(at);
}

}  // namespace

Rect WindowPlacement::keysArea() {
  int left = kFaceplateWidth, top = kFaceplateHeight, right = 0, bottom = 0;
  for (int i = 0; i < kKeyCount; ++i) {
    const Rect& b = keyButtons()[i].bounds;
    left = std::min(left, b.x);
    top = std::min(top, b.y);
    right = std::max(right, b.right());
    bottom = std::max(bottom, b.bottom());
  }
  return {left, top, right - left, bottom - top};
}

Placement WindowPlacement::place(std::optional<Point> remembered, int scale,
                                 std::span<const Rect> workAreas) {
  scale = std::clamp(scale, 1, 4);
  if (workAreas.empty()) return {remembered.value_or(Point{}), scale, false};

  // The screen: the one most of the window (at its smallest) covers where it was remembered.
  const Rect* area = &workAreas.front();
  if (remembered) {
    std::int64_t best = 0;
    for (const Rect& candidate : workAreas) {
      const std::int64_t shared =
          overlapArea(remembered->x, remembered->y, kFaceplateWidth, kFaceplateHeight, candidate);
      if (shared > best) {
        best = shared;
        area = &candidate;
      }
    }
  }

  Placement result{{}, scale, false};
  while (result.scale > 1 && (kFaceplateWidth * result.scale > area->width ||
                              kFaceplateHeight * result.scale > area->height)) {
    --result.scale;
    result.scaleLowered = true;
  }

  const Rect keys = keysArea().scaled(result.scale);
  if (remembered) {
    for (const Rect& candidate : workAreas) {
      if (inside(remembered->x, remembered->y, keys, candidate)) {
        result.at = *remembered;
        return result;
      }
    }
  }
  result.at = {fit(area->x, area->width, kFaceplateWidth * result.scale, keys.x, keys.right()),
               fit(area->y, area->height, kFaceplateHeight * result.scale, keys.y, keys.bottom())};
  return result;
}

}  // namespace r50::desktop

#pragma once

#include <cstdint>

namespace r50 {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// An inclusive rectangle: x1..x2, y1..y2 both belong to it.
struct Rect {
  std::int16_t x1 = 0;
  std::int16_t y1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y2 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace r50

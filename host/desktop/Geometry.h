#pragma once

namespace r50::desktop {

// Small value types for positions on the faceplate and on the desktop, in pixels.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }    // one past the last column
  int bottom() const { return y + height; }  // one past the last row
  bool contains(Point p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
  Rect scaled(int factor) const { return {x * factor, y * factor, width * factor, height * factor}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace r50::desktop

#pragma once

// Small Surfaces drawn in tests are compared as text: one line per row, one character per
// pixel, '.' for 0 and a hex digit for the other values.
#include <string>
#include <vector>

#include "graphics/Surface.h"

namespace r50::test {

inline std::string gridOf(const Surface& surface) {
  std::string out;
  for (int y = 0; y < surface.height(); ++y) {
    if (y != 0) out += '\n';
    for (int x = 0; x < surface.width(); ++x) {
      const int v = surface.pixel(x, y);
      out += v == 0 ? '.' : "0123456789ABCDEF"[v];
    }
  }
  return out;
}

// Rows given as separate strings, joined the way gridOf prints them.
inline std::string rows(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// Sets every pixel from a grid written as gridOf prints it.
inline void fillFromGrid(Surface& surface, const std::vector<std::string>& lines) {
  PixelMap pixels = surface.pixels();
  for (int y = 0; y < static_cast<int>(lines.size()); ++y) {
    for (int x = 0; x < static_cast<int>(lines[static_cast<std::size_t>(y)].size()); ++x) {
      const char c = lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      const int v = c == '.' ? 0 : (c <= '9' ? c - '0' : c - 'A' + 10);
      pixels.setPixel(x, y, static_cast<std::uint8_t>(v));
    }
  }
}

// A Surface of the given size with the pen at 15 (printed 'F') and the fill at 5.
inline SharedHandle<Surface> testSurface(int width, int height) {
  SharedHandle<Surface> s = Surface::make(width, height);
  s->setColour(SlotPen, 15);
  s->setColour(SlotFill, 5);
  return s;
}

}  // namespace r50::test

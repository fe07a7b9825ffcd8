// Lines, circles and triangles of a Surface.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/Trigonometry.h"
#include "graphics/Surface.h"

namespace r50 {

namespace {

// Steps from (x1, y1) to (x2, y2) along the major axis, calling plot(x, y) for each pixel. On an
// exact tie the minor step toward a negative direction comes one step later, so a line and its
// reverse plot the same pixels.
template <class Plot>
void walkLine(int x1, int y1, int x2, int y2, Plot&& plot) {
  // Bresenham stepping: the error term counts in doubled units, so the half-pixel test of the
  // minor axis stays in integers, and the loop plots ax + 1 or ay + 1 pixels, ending exactly on
  // the far end.
  const int dx = x2 - x1, dy = y2 - y1;
  const int ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int x = x1, y = y1;
  if (ax >= ay) {
    // Starting one lower when the minor step is negative delays that step on a tie: (0, 0)-(4, 2)
    // plots (0, 0), (1, 1), (2, 1), (3, 2), (4, 2), and its reverse, starting at -5, plots the
    // same five.
    int err = dy < 0 ? -ax - 1 : -ax;
    while (true) {
      plot(x, y);
      if (x == x2) return;
      err += 2 * ay;
      if (err >= 0) {
        err -= 2 * ax;
        y += sy;
      }
      x += sx;
    }
  } else {
    int err = dx < 0 ? -ay - 1 : -ay;
    while (true) {
      plot(x, y);
      if (y == y2) return;
      err += 2 * ax;
      if (err >= 0) {
        err -= 2 * ay;
        x += sx;
      }
      y += sy;
    }
  }
}

// The coordinate `other` where the segment (a0, o0)-(a1, o1) meets a = edge.
int meet(int a0, int o0, int a1, int o1, int edge) {
  // The product is taken in 64 bits so it cannot overflow before the division, which truncates
  // toward zero; (0, 0)-(10, 5) at a = 4 gives 5 - 5 * 6 / 10 = 2.
  return static_cast<int>(o1 - static_cast<std::int64_t>(o1 - o0) * (a1 - edge) / (a1 - a0));
}

}  // namespace

// Clips the segment to the clip rectangle in place and returns false when nothing is left; moved
// ends keep the slope up to truncation, so with a clip from x = 0, (-10, 0)-(10, 20) becomes (0,
// 10)-(10, 20).
bool Surface::clipSegment(int& x1, int& y1, int& x2, int& y2) const {
  const int cx1 = state_.clip.x1, cy1 = state_.clip.y1, cx2 = state_.clip.x2, cy2 = state_.clip.y2;
  auto outsideX = [&] { return (x1 <= cx1 && x2 <= cx1) || (x1 >= cx2 && x2 >= cx2); };
  auto outsideY = [&] { return (y1 <= cy1 && y2 <= cy1) || (y1 >= cy2 && y2 >= cy2); };
  // A segment lying on an edge of the clip rectangle counts as outside.
  if (outsideX() || outsideY()) return false;
  // Left, then right edge, first end before second; after each move the segment may now lie
  // wholly above or below.
  if (x1 < cx1) {
    // outsideX has already ruled out both ends lying at or left of cx1, so x2 is right of it here
    // and meet never divides by zero.
    y1 = meet(x1, y1, x2, y2, cx1);
    x1 = cx1;
    if (outsideY()) return false;
  }
  if (x2 < cx1) {
    y2 = meet(x2, y2, x1, y1, cx1);
    x2 = cx1;
    if (outsideY()) return false;
  }
  if (x1 > cx2) {
    y1 = meet(x1, y1, x2, y2, cx2);
    x1 = cx2;
    if (outsideY()) return false;
  }
  if (x2 > cx2) {
    y2 = meet(x2, y2, x1, y1, cx2);
    x2 = cx2;
    if (outsideY()) return false;
  }
  // Then the top and bottom edges.
  if (y1 < cy1) {
    x1 = meet(y1, x1, y2, x2, cy1);
    y1 = cy1;
    if (outsideX()) return false;
  }
  if (y2 < cy1) {
    x2 = meet(y2, x2, y1, x1, cy1);
    y2 = cy1;
    if (outsideX()) return false;
  }
  if (y1 > cy2) {
    x1 = meet(y1, x1, y2, x2, cy2);
    y1 = cy2;
    if (outsideX()) return false;
  }
  if (y2 > cy2) {
    x2 = meet(y2, x2, y1, x1, cy2);
    y2 = cy2;
    if (outsideX()) return false;
  }
  return true;
}

void Surface::line(int x1, int y1, int x2, int y2, int style, bool clip) {
  if (style >= 5 || style < 0) style = LinePlain;
  // For a segment running upward or level, the two fill styles trade places, so the side that is
  // filled turns with the order in which the ends are given.
  if (y1 >= y2) {
    if (style == LineFillRight) {
      style = LineFillLeft;
    } else if (style == LineFillLeft) {
      style = LineFillRight;
    }
  }
  const Rect& c = state_.clip;
  const std::uint8_t pen = state_.colours[SlotPen];
  // Without clipping, the ends are trusted and the walk writes with no bounds test.
  if (clip) {
    if (!clipSegment(x1, y1, x2, y2)) return;
    if (style == LineFillLeft || style == LineFillRight) {
      // The rows above and below the segment are filled toward the same edge.
      const bool upperFirst = y1 <= y2;
      const int ux = upperFirst ? x1 : x2, uy = upperFirst ? y1 : y2;
      const int lx = upperFirst ? x2 : x1, ly = upperFirst ? y2 : y1;
      // Rows from the clip top to just above the upper end, and from the lower end to just above
      // the clip bottom, are spanned from that end's column out to the clip edge.
      for (int y = c.y1; y < uy; ++y) {
        if (style == LineFillLeft) {
          span(c.x1, y, ux, pen);
        } else {
          span(ux, y, c.x2, pen);
        }
      }
      for (int y = ly; y < c.y2; ++y) {
        if (style == LineFillLeft) {
          span(c.x1, y, lx, pen);
        } else {
          span(lx, y, c.x2, pen);
        }
      }
    }
  }
  // Steep lines thicken sideways and shallow ones vertically, and each extra pixel is dropped at
  // the matching clip edge.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  // In the fill styles, only the first pixel the walk reaches on a row spans to the edge; later
  // pixels on that row are set singly.
  int lastRow = -1;
  switch (style) {
    case LinePlain:
      walkLine(x1, y1, x2, y2, [&](int x, int y) { pixels_.setPixel(x, y, pen); });
      break;
    case LineDouble:
      walkLine(x1, y1, x2, y2, [&](int x, int y) {
        pixels_.setPixel(x, y, pen);
        if (steep) {
          if (x < c.x2) pixels_.setPixel(x + 1, y, pen);
        } else if (y < c.y2) {
          pixels_.setPixel(x, y + 1, pen);
        }
      });
      break;
    case LineTriple:
      walkLine(x1, y1, x2, y2, [&](int x, int y) {
        pixels_.setPixel(x, y, pen);
        if (steep) {
          if (x > c.x1) pixels_.setPixel(x - 1, y, pen);
          if (x < c.x2) pixels_.setPixel(x + 1, y, pen);
        } else {
          if (y > c.y1) pixels_.setPixel(x, y - 1, pen);
          if (y < c.y2) pixels_.setPixel(x, y + 1, pen);
        }
      });
      break;
    case LineFillRight:
    case LineFillLeft:
      walkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (y == lastRow) {
          pixels_.setPixel(x, y, pen);
          return;
        }
        if (style == LineFillRight) {
          if (x <= c.x2) span(x, y, c.x2, pen);
        } else if (c.x1 <= x) {
          span(c.x1, y, x, pen);
        }
        lastRow = y;
      });
      break;
  }
}

void Surface::circle(int cx, int cy, int r, int style) {
  if (r < 0) return;
  if (style < 0 || style > 4) style = CircleOutline;
  const Rect& c = state_.clip;
  const std::uint8_t pen = state_.colours[SlotPen], fill = state_.colours[SlotFill];
  // When the circle's bounding square lies wholly outside the clip, only the outside style draws
  // anything, and it fills the clip rows.
  if (cx + r < c.x1 || cx - r > c.x2 || cy + r < c.y1 || cy - r > c.y2) {
    if (style == CircleOutside) {
      for (int y = c.y1; y < c.y2; ++y) span(c.x1, y, c.x2, fill);
    }
    return;
  }
  auto outline = [&](int x, int y) {
    pixelClipped(cx + x, cy + y, pen);
    pixelClipped(cx - x, cy + y, pen);
    pixelClipped(cx + x, cy - y, pen);
    pixelClipped(cx - x, cy - y, pen);
    pixelClipped(cx + y, cy + x, pen);
    pixelClipped(cx - y, cy + x, pen);
    pixelClipped(cx + y, cy - x, pen);
    pixelClipped(cx - y, cy - x, pen);
  };
  // Each of the 8 points moved one pixel toward the centre along its major axis.
  auto inner = [&](int x, int y) {
    pixelClipped(cx + x, cy + y - 1, pen);
    pixelClipped(cx - x, cy + y - 1, pen);
    pixelClipped(cx + x, cy - y + 1, pen);
    pixelClipped(cx - x, cy - y + 1, pen);
    pixelClipped(cx + y - 1, cy + x, pen);
    pixelClipped(cx - y + 1, cy + x, pen);
    pixelClipped(cx + y - 1, cy - x, pen);
    pixelClipped(cx - y + 1, cy - x, pen);
  };
  auto disc = [&](int x, int y) {
    spanClipped(cx - x, cy + y, cx + x, fill);
    spanClipped(cx - x, cy - y, cx + x, fill);
    spanClipped(cx - y, cy + x, cx + y, fill);
    spanClipped(cx - y, cy - x, cx + y, fill);
  };
  auto outside = [&](int x, int y) {
    for (int k = 0; k < 2; ++k) {
      const int half = k == 0 ? x : y, rowOffset = k == 0 ? y : x;
      for (int py : {cy - rowOffset, cy + rowOffset}) {
        if (py < c.y1 || py > c.y2) continue;
        // The ends are clamped to the clip, and a span whose ends cross, where the circle reaches
        // the edge, draws nothing.
        span(c.x1, py, std::min<int>(cx - half - 1, c.x2), fill);
        span(std::max<int>(cx + half + 1, c.x1), py, c.x2, fill);
      }
    }
  };
  // The walk runs once per pass: fills first, then the outline on top of them.
  auto walk = [&](auto&& plot) {
    // Midpoint circle over one octant from (0, r); each callback mirrors the point into all eight.
    // For r = 3, d starts at -3 and the points are (0, 3), (1, 3) and (2, 2).
    int x = 0, y = r, d = 3 - 2 * r;
    while (x < y) {
      plot(x, y);
      if (d < 0) {
        d += 4 * x + 6;
      } else {
        d += 4 * (x - y) + 10;
        --y;
      }
      ++x;
    }
    // The diagonal point is plotted once, and only when the walk stops exactly on it.
    if (x == y) plot(x, y);
  };
  switch (style) {
    case CircleOutline:
      walk(outline);
      break;
    case CircleDoubleOutline:
      walk([&](int x, int y) {
        outline(x, y);
        inner(x, y);
      });
      break;
    case CircleDisc:
      walk(disc);
      break;
    case CircleOutlinedDisc:
      walk(disc);
      walk(outline);
      break;
    case CircleOutside:
      // Rows wholly above the circle, and those from its bottom row down, are filled whole;
      // outside then fills beside the circle on the rows the walk crosses.
      for (int y = c.y1; y < std::min<int>(cy - r, c.y2 + 1); ++y) span(c.x1, y, c.x2, fill);
      for (int y = std::max<int>(cy + r, c.y1); y < c.y2; ++y) span(c.x1, y, c.x2, fill);
      walk(outside);
      walk(outline);
      break;
  }
}

void Surface::triangle(const Point (&points)[3], int style, int angleDegrees, Point origin, int scale) {
  Point p[3] = {points[0], points[1], points[2]};
  // A nonzero scale turns each point about the origin by the angle: the sine and cosine products
  // are shifted right 16 bits and kept to their low 16 bits, then origin is added. A zero scale
  // leaves the points as given.
  if (scale != 0) {
    const std::int64_t s = static_cast<std::int64_t>(sinDeg(angleDegrees)) * scale;
    const std::int64_t cs = static_cast<std::int64_t>(cosDeg(angleDegrees)) * scale;
    for (Point& q : p) {
      const std::int64_t x = static_cast<std::int16_t>(q.x), y = static_cast<std::int16_t>(q.y);
      const auto turnedX = static_cast<std::int16_t>(static_cast<std::uint64_t>((x * cs - y * s) >> 16) & 0xFFFF);
      const auto turnedY = static_cast<std::int16_t>(static_cast<std::uint64_t>((y * cs + x * s) >> 16) & 0xFFFF);
      q = Point{turnedX + origin.x, turnedY + origin.y};
    }
  }
  // Styles 0 and 4 draw the three edges as clipped plain lines.
  if (style == 0 || style == 4) {
    for (int i = 0; i < 3; ++i) {
      const Point& a = p[i];
      const Point& b = p[(i + 1) % 3];
      line(a.x, a.y, b.x, b.y, LinePlain, true);
    }
    return;
  }
  // Filled: from the top vertex down the two edges in 8.8 fixed point, one span per row; the
  // edge that ends first continues along the third edge.
  std::sort(std::begin(p), std::end(p), [](const Point& a, const Point& b) { return a.y < b.y; });
  const Point &top = p[0], &middle = p[1], &bottom = p[2];
  const std::uint8_t fill = state_.colours[SlotFill];
  // When all three points lie on one row, a single span runs from the leftmost to the rightmost x.
  if (top.y == bottom.y) {
    const int lo = std::min({top.x, middle.x, bottom.x}), hi = std::max({top.x, middle.x, bottom.x});
    spanClipped(lo, top.y, hi, fill);
    return;
  }
  // Gives the x change per row in 8.8 fixed point; it is only called where the rows differ, so it
  // never divides by zero. (0, 0) to (10, 4) gives 640, which is 2.5 pixels a row.
  auto stepOf = [](const Point& a, const Point& b) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(b.x - a.x) * 256 / (b.y - a.y));
  };
  const std::int32_t longStep = stepOf(top, bottom);
  std::int32_t longX = top.x * 256;
  std::int32_t shortStep = 0, shortX = 0;
  // With a flat top, the short edge starts at the middle vertex and runs straight to the bottom.
  bool upperEdge = middle.y > top.y;
  if (upperEdge) {
    shortStep = stepOf(top, middle);
    shortX = top.x * 256;
  } else {
    shortStep = stepOf(middle, bottom);
    shortX = middle.x * 256;
  }
  for (int y = top.y; y <= bottom.y; ++y) {
    // At the middle row the short edge turns onto the middle-to-bottom edge; a flat bottom gives
    // it no step.
    if (upperEdge && y == middle.y) {
      upperEdge = false;
      shortX = middle.x * 256;
      shortStep = middle.y != bottom.y ? stepOf(middle, bottom) : 0;
    }
    // Adding 128 before the shift rounds to the nearest pixel, so 640 (2.5) becomes 3.
    const int a = (longX + 128) >> 8, b = (shortX + 128) >> 8;
    spanClipped(std::min(a, b), y, std::max(a, b), fill);
    longX += longStep;
    shortX += shortStep;
  }
}

}  // namespace r50

#include "host/desktop/ShapeRegion.h"

#include <cstddef>

namespace r50::desktop {

namespace {
bool withinTolerance(std::uint32_t value, std::uint32_t key) {
  return value >= key && value <= key + ShapeRegion::kTolerance;
}
}  // namespace

bool ShapeRegion::isBackground(std::uint32_t pixel) {
  if ((pixel >> 24) == 0) return true;
  return withinTolerance((pixel >> 16) & 0xFF, (kKeyColour >> 16) & 0xFF) &&
         withinTolerance((pixel >> 8) & 0xFF, (kKeyColour >> 8) & 0xFF) &&
         withinTolerance(pixel & 0xFF, kKeyColour & 0xFF);
}

std::vector<Rect> ShapeRegion::opaqueRectangles(const std::uint32_t* pixels, int width, int height,
                                                int stride) {
  std::vector<Rect> done;
  // Rectangles still growing downwards, in column order: the runs of the previous row.
  std::vector<Rect> open;
  std::vector<Rect> next;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    next.clear();
    std::size_t o = 0;
    int x = 0;
    while (x < width) {
      while (x < width && isBackground(row[x])) ++x;
      if (x == width) break;
      const int start = x;
      while (x < width && !isBackground(row[x])) ++x;
      // Runs of the previous row that end before this one starts are complete.
      while (o < open.size() && open[o].x < start) done.push_back(open[o++]);
      if (o < open.size() && open[o].x == start && open[o].width == x - start) {
        Rect grown = open[o++];
        ++grown.height;
        next.push_back(grown);
      } else {
        next.push_back({start, y, x - start, 1});
      }
    }
    while (o < open.size()) done.push_back(open[o++]);
    open.swap(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

}  // namespace r50::desktop

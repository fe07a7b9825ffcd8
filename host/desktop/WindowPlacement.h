#pragma once

#include <optional>
#include <span>

#include "host/desktop/Geometry.h"

namespace r50::desktop {

// Where the faceplate window opens: at the remembered position if the user can still reach the
// window there, else centred on the screen.
class WindowPlacement {
 public:
  // How much of the window must lie on a work area, across and down, for a remembered position
  // to stand. The faceplate's corners are transparent, so a sliver would not be enough.
  static constexpr int kMinimumVisible = 48;

  // `workAreas` are the desktop's screens without their panels; `screen` is the screen a new
  // window is centred on.
  static Point place(std::optional<Point> remembered, int width, int height,
                     std::span<const Rect> workAreas, Rect screen);
};

}  // namespace r50::desktop

#pragma once

#include <optional>
#include <span>

#include "host/desktop/Geometry.h"

namespace r50::desktop {

// Where the faceplate window opens, and how large: the outcome of placing it.
struct Placement {
  Point at;
  int scale = 1;
  // The scale asked for did not fit the screen and was lowered to `scale`.
  bool scaleLowered = false;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// Places the faceplate window on the desktop so that the user can always reach its keys.
class WindowPlacement {
 public:
  // The twelve keys' area on the faceplate (scale 1): every one of them lies inside it.
  static Rect keysArea();

  // `workAreas` are the desktop's screens without their panels, the primary one first. The
  // window goes to the screen the remembered position lies on (the primary one when it lies on
  // none). The scale is lowered to the largest that fits that screen (never below 1). The
  // remembered position stands when all the keys lie on one screen at that scale; otherwise the
  // window is centred on its screen, kept inside it where it fits and else shifted so that the
  // keys are on it.
  static Placement place(std::optional<Point> remembered, int scale,
                         std::span<const Rect> workAreas);
};

}  // namespace r50::desktop

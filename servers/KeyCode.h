#pragma once

#include <cstdint>

namespace r50 {

// The device's key numbers. 7 has no key.
enum KeyCode : std::int32_t {
  KeyUp = 0,
  KeyDown = 1,
  KeyLeft = 2,
  KeyRight = 3,
  KeyMenu = 4,
  KeyExit = 5,
  KeyEnter = 6,
  KeyPages = 8,
  KeyZoomOut = 9,
  KeyZoomIn = 10,
  KeyPower = 11,
  KeyWaypoint = 12,
};

}  // namespace r50

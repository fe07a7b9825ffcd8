#pragma once

#include <cstdint>

namespace r50 {

// The name the window table gives a registered window: the table's own id (both halves 0 for
// the unit's one table) and a serial number that grows with every registration. The index is
// -1 until the window is registered.
struct WindowHandle {
  std::int16_t index = -1;
  std::int16_t table = 0;
  std::uint32_t serial = 0;

  bool registered() const { return index >= 0; }
  friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};

}  // namespace r50

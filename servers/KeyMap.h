#pragma once

#include <array>
#include <cstdint>

#include "servers/KeyCode.h"
#include "servers/WindowEvent.h"

namespace r50 {

// What each faceplate key means to a window: its press and release events. The row index is
// the key's slot in the group manager's pressed flags; the order is the unit's.
struct KeyMapRow {
  KeyCode key;
  std::uint32_t press;
  std::uint32_t release;
};

inline constexpr int kKeyMapRows = 12;
inline constexpr std::array<KeyMapRow, kKeyMapRows> kKeyMap{{
    {KeyUp, WindowEvent::UpPressed, WindowEvent::UpReleased},
    {KeyDown, WindowEvent::DownPressed, WindowEvent::DownReleased},
    {KeyLeft, WindowEvent::LeftPressed, WindowEvent::LeftReleased},
    {KeyRight, WindowEvent::RightPressed, WindowEvent::RightReleased},
    {KeyMenu, WindowEvent::MenuPressed, WindowEvent::MenuReleased},
    {KeyExit, WindowEvent::ExitPressed, WindowEvent::ExitReleased},
    {KeyEnter, WindowEvent::EntPressed, WindowEvent::EntReleased},
    {KeyZoomOut, WindowEvent::ZoomOutPressed, WindowEvent::ZoomOutReleased},
    {KeyZoomIn, WindowEvent::ZoomInPressed, WindowEvent::ZoomInReleased},
    {KeyPages, WindowEvent::PagesPressed, WindowEvent::PagesReleased},
    {KeyWaypoint, WindowEvent::WptPressed, WindowEvent::WptReleased},
    {KeyPower, WindowEvent::PowerPressed, WindowEvent::PowerReleased},
}};

// The row of a key, or -1 for a number that is no key (7, or out of range).
constexpr int keyMapRow(std::int32_t key) {
  for (int row = 0; row < kKeyMapRows; ++row) {
    if (kKeyMap[static_cast<std::size_t>(row)].key == key) return row;
  }
  return -1;
}

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// The families of windows (a window identity's category).
namespace WindowCategory {
// Full-screen pages and the panes of a page.
inline constexpr std::uint32_t Page = 0;
// Pages and dialogs reached from menus, and the windows they open.
inline constexpr std::uint32_t Dialog = 1;
inline constexpr std::uint32_t AlarmPopup = 2;
// Overlays that take only the arrows, EXIT and ENT.
inline constexpr std::uint32_t ArrowsOnly = 3;
inline constexpr std::uint32_t MenuItem = 4;
}  // namespace WindowCategory

// The group word of every window the toolkit builds.
inline constexpr std::uint32_t kToolkitGroup = 8;

// Names a window: its family (WindowCategory), the group word (kToolkitGroup for every window the
// toolkit builds) and the window's id within the family. All zero names an empty pane.
struct WindowIdentity {
  std::uint32_t category = 0;
  std::uint32_t group = 0;
  std::uint32_t id = 0;

  bool empty() const { return category == 0 && group == 0 && id == 0; }
  friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

}  // namespace r50

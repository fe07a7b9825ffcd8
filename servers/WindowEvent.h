#pragma once

#include <cstdint>

namespace r50 {

// What the group manager delivers to a window. Every key has a press number and the next number
// for its release; 29..36 are the paint states; events of 40 and above are ignored.
namespace WindowEvent {
inline constexpr std::uint32_t Activate = 0;
inline constexpr std::uint32_t UpPressed = 1, UpReleased = 2;
inline constexpr std::uint32_t DownPressed = 3, DownReleased = 4;
inline constexpr std::uint32_t LeftPressed = 5, LeftReleased = 6;
inline constexpr std::uint32_t RightPressed = 7, RightReleased = 8;
inline constexpr std::uint32_t EntPressed = 9, EntReleased = 10;
inline constexpr std::uint32_t ExitPressed = 11, ExitReleased = 12;
inline constexpr std::uint32_t NoKeyPressed = 13, NoKeyReleased = 14;
inline constexpr std::uint32_t PagesPressed = 15, PagesReleased = 16;
inline constexpr std::uint32_t MenuPressed = 17, MenuReleased = 18;
inline constexpr std::uint32_t WptPressed = 19, WptReleased = 20;
inline constexpr std::uint32_t ZoomInPressed = 21, ZoomInReleased = 22;
inline constexpr std::uint32_t ZoomOutPressed = 23, ZoomOutReleased = 24;
// ZIN and ZOUT held together, and the pair released.
inline constexpr std::uint32_t ZoomChordPressed = 25, ZoomChordReleased = 26;
inline constexpr std::uint32_t PowerPressed = 27, PowerReleased = 28;
// Paint states: how the window is to draw itself at this composition.
inline constexpr std::uint32_t PaintUnselectedPane = 29;
inline constexpr std::uint32_t PaintNormal = 30;
inline constexpr std::uint32_t PaintSelectedPaneOnly = 31;
inline constexpr std::uint32_t PaintCovered = 32;
inline constexpr std::uint32_t PaintHelpFull = 33;
inline constexpr std::uint32_t PaintHelpPartial = 34;
inline constexpr std::uint32_t PaintSelectingBlinkOff = 35;
inline constexpr std::uint32_t PaintSelectingBlinkOn = 36;
// Hidden under a covering overlay.
inline constexpr std::uint32_t Suspend = 37;
// The menu is opening: the page adds its own entries.
inline constexpr std::uint32_t MenuOpening = 38;
// Sent to every open window after a change that concerns them all (language, units).
inline constexpr std::uint32_t Refresh = 39;
inline constexpr std::uint32_t Count = 40;
}  // namespace WindowEvent

}  // namespace r50

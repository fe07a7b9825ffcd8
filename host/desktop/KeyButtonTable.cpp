/*
 * Holds the faceplate's fixed button table and finds the button under a point. An entry's place in
 * kButtons is its button number, so the twelve keys come first and the logo sits last at
 * kProductButton. Bounds are scale-1 faceplate pixels.
 */
#include "host/desktop/KeyButtonTable.h"

namespace r50::desktop {

namespace {

constexpr std::int32_t kNone = kNoDeviceKey;

// The image names are the ids of the key caps in the faceplate artwork.
constexpr std::array<KeyButton, kKeyButtonCount> kButtons = {{
    {"ZOUT", {462, 177, 59, 40}, "zout", "zout-pressed", {HostKey::PadMinus, HostKey::LetterA}, {KeyZoomOut, kNone}},
    {"ZIN", {532, 177, 59, 40}, "zin", "zin-pressed", {HostKey::PadPlus, HostKey::LetterZ}, {KeyZoomIn, kNone}},
    {"PAGES", {462, 238, 59, 41}, "pages", "pages-pressed", {HostKey::F1, HostKey::None}, {KeyPages, kNone}},
    {"WAYPOINT", {532, 238, 59, 41}, "wpt", "wpt-pressed", {HostKey::F3, HostKey::None}, {KeyWaypoint, kNone}},
    {"MENU", {462, 290, 59, 45}, "menu", "menu-pressed", {HostKey::F2, HostKey::None}, {KeyMenu, kNone}},
    {"EXIT", {532, 290, 59, 45}, "exit", "exit-pressed", {HostKey::Escape, HostKey::None}, {KeyExit, kNone}},
    {"ENTER", {462, 346, 59, 45}, "ent", "ent-pressed", {HostKey::Enter, HostKey::None}, {KeyEnter, kNone}},
    {"POWER", {532, 346, 59, 45}, "pwr", "pwr-pressed", {HostKey::End, HostKey::None}, {KeyPower, kNone}},
    {"UPARROW", {469, 43, 122, 23}, "up", "up-pressed", {HostKey::Up, HostKey::None}, {KeyUp, kNone}},
    {"DOWNARROW", {469, 99, 122, 28}, "down", "down-pressed", {HostKey::Down, HostKey::None}, {KeyDown, kNone}},
    {"LEFTARROW", {469, 67, 31, 31}, "left", "left-pressed", {HostKey::Left, HostKey::None}, {KeyLeft, kNone}},
    {"RIGHTARROW", {560, 67, 31, 31}, "right", "right-pressed", {HostKey::Right, HostKey::None}, {KeyRight, kNone}},
    // The logo shows the same image either way.
    {"PRODUCT", {462, 133, 131, 37}, "product", "product", {HostKey::None, HostKey::None}, {kNone, kNone}},
}};

}  // namespace

const std::array<KeyButton, kKeyButtonCount>& keyButtons() { return kButtons; }

int keyButtonAt(Point faceplatePoint) {
  // Checks in table order and returns the first hit. For example, at scale 1 the point (480, 80)
  // misses UPARROW, whose rows end before 66, and falls in LEFTARROW (x 469 to 499, y 67 to 97),
  // giving 10. A window point must be brought to scale 1 first.
  for (int i = 0; i < kKeyButtonCount; ++i) {
    if (kButtons[i].bounds.contains(faceplatePoint)) return i;
  }
  return -1;
}

}  // namespace r50::desktop

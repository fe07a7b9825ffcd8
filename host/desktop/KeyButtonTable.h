#pragma once

#include <array>
#include <cstdint>

#include "host/desktop/Geometry.h"
#include "unit/UnitDevice.h"

namespace r50::desktop {

// The host keys that act as faceplate keys, independent of any toolkit's key numbers.
enum class HostKey : std::uint8_t {
  None,
  Up,
  Down,
  Left,
  Right,
  Enter,     // Return or the number pad's Enter
  Escape,
  F1,
  F2,
  F3,
  PadMinus,  // the number pad's minus only
  PadPlus,   // the number pad's plus only
  LetterA,
  LetterZ,
  End,
};

// No device key.
inline constexpr std::int32_t kNoDeviceKey = -1;

// One button of the faceplate: where it sits (faceplate pixels at scale 1), the artwork that
// shows it released and pressed, the host keys that act as it and the device keys it reports.
struct KeyButton {
  const char* name;
  Rect bounds;
  const char* releasedImage;
  const char* pressedImage;
  HostKey hostKeys[2];
  std::int32_t deviceKeys[2];
};

inline constexpr int kKeyButtonCount = 13;
// The twelve keys come first; the last button is the "R-50" logo, which reports nothing and
// answers to no host key.
inline constexpr int kKeyCount = 12;
inline constexpr int kProductButton = 12;

const std::array<KeyButton, kKeyButtonCount>& keyButtons();

// The button under a faceplate point (scale 1), or -1.
int keyButtonAt(Point faceplatePoint);

// The faceplate at scale 1 and the LCD's opening in it.
inline constexpr int kFaceplateWidth = 630;
inline constexpr int kFaceplateHeight = 478;
inline constexpr Rect kLcdRect{80, 76, 320, 320};

}  // namespace r50::desktop

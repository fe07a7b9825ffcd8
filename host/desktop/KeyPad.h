#pragma once

#include <array>
#include <cstdint>

#include "host/desktop/DeviceLink.h"
#include "host/desktop/KeyButtonTable.h"

namespace r50::desktop {

// The state of the faceplate's buttons under the host keyboard and the mouse, and the device
// key presses and releases that follow from it.
//
// A button can be held by either of its two host keys and by the mouse at the same time. The
// device hears one press when the first of them takes hold and one release when the last lets
// go, so a physical key is never reported pressed twice in a row. Host auto-repeat is ignored.
// The mouse holds a button from a left press on it until the left button is let go or the
// pointer leaves it, whichever comes first: dragging off a held key releases it.
class KeyPad {
 public:
  // Bit i set: button i's shown image changed and must be repainted.
  using Changed = std::uint16_t;

  explicit KeyPad(DeviceLink& device) : device_(device) {}
  KeyPad(const KeyPad&) = delete;
  KeyPad& operator=(const KeyPad&) = delete;

  Changed hostKeyDown(HostKey key, bool autoRepeat);
  Changed hostKeyUp(HostKey key, bool autoRepeat);

  // Left mouse button pressed on a button (index from keyButtonAt).
  Changed mousePress(int button);
  // The pointer moved while the left button is down; `faceplatePoint` at scale 1.
  Changed mouseMove(Point faceplatePoint);
  Changed mouseRelease();

  // The window lost the keyboard or the mouse: nothing can report the release any more, so every
  // held button is let go now instead of staying pressed on the device.
  Changed releaseAll();

  bool shownPressed(int button) const { return holders_[button] != 0; }

 private:
  static constexpr std::uint8_t kFirstHostKey = 1;
  static constexpr std::uint8_t kSecondHostKey = 2;
  static constexpr std::uint8_t kMouse = 4;

  // Adds or removes holders of buttons; reports the device keys of the buttons that became held
  // or free, all in one bracket.
  Changed take(int button, std::uint8_t holder, Changed changed);
  Changed letGo(int button, std::uint8_t holder, Changed changed);
  void report(DeviceLink::KeyChange change, Changed buttons);
  Changed hostKey(HostKey key, bool down);

  DeviceLink& device_;
  std::array<std::uint8_t, kKeyButtonCount> holders_{};
  int mouseButton_ = -1;
};

}  // namespace r50::desktop

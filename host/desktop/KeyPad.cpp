/*
 * Tracks, per faceplate button, a bit mask of its holders (first host key, second host key, mouse)
 * and turns changes into device key reports. Each public entry collects the buttons whose mask
 * went from empty to held or back into one Changed mask, then sends a single report for them.
 */
#include "host/desktop/KeyPad.h"

namespace r50::desktop {

KeyPad::Changed KeyPad::take(int button, std::uint8_t holder, Changed changed) {
  // Only the step from no holder to some holder marks the button: host key 1 then mouse 4 gives
  // mask 5, marked once.
  if (holders_[button] == 0) changed |= static_cast<Changed>(1u << button);
  holders_[button] |= holder;
  return changed;
}

KeyPad::Changed KeyPad::letGo(int button, std::uint8_t holder, Changed changed) {
  // A free button stays unmarked, so releaseAll reports nothing for it.
  if (holders_[button] == 0) return changed;
  holders_[button] &= static_cast<std::uint8_t>(~holder);
  if (holders_[button] == 0) changed |= static_cast<Changed>(1u << button);
  return changed;
}

void KeyPad::report(DeviceLink::KeyChange change, Changed buttons) {
  // Room for two device keys per button; entries equal to kNoDeviceKey are skipped, and an empty
  // list sends nothing.
  std::int32_t keys[2 * kKeyButtonCount];
  int count = 0;
  for (int i = 0; i < kKeyButtonCount; ++i) {
    if ((buttons & (1u << i)) == 0) continue;
    for (std::int32_t deviceKey : keyButtons()[i].deviceKeys) {
      if (deviceKey != kNoDeviceKey) keys[count++] = deviceKey;
    }
  }
  if (count != 0) device_.reportKeys(change, std::span<const std::int32_t>(keys, count));
}

KeyPad::Changed KeyPad::hostKey(HostKey key, bool down) {
  if (key == HostKey::None) return 0;
  Changed changed = 0;
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyButton& button = keyButtons()[i];
    for (int slot = 0; slot < 2; ++slot) {
      if (button.hostKeys[slot] != key) continue;
      // Each slot holds with its own bit, so letting one key go leaves the button held by the
      // other.
      const std::uint8_t holder = slot == 0 ? kFirstHostKey : kSecondHostKey;
      changed = down ? take(i, holder, changed) : letGo(i, holder, changed);
    }
  }
  report(down ? DeviceLink::KeyChange::Pressed : DeviceLink::KeyChange::Released, changed);
  return changed;
}

KeyPad::Changed KeyPad::hostKeyDown(HostKey key, bool autoRepeat) {
  return autoRepeat ? 0 : hostKey(key, true);
}

KeyPad::Changed KeyPad::hostKeyUp(HostKey key, bool autoRepeat) {
  return autoRepeat ? 0 : hostKey(key, false);
}

KeyPad::Changed KeyPad::mousePress(int button) {
  // A second press while the mouse already holds a button is ignored.
  if (button < 0 || button >= kKeyButtonCount || mouseButton_ >= 0) return 0;
  mouseButton_ = button;
  const Changed changed = take(button, kMouse, 0);
  report(DeviceLink::KeyChange::Pressed, changed);
  return changed;
}

KeyPad::Changed KeyPad::mouseMove(Point faceplatePoint) {
  if (mouseButton_ < 0 || keyButtons()[mouseButton_].bounds.contains(faceplatePoint)) return 0;
  return mouseRelease();
}

KeyPad::Changed KeyPad::mouseRelease() {
  if (mouseButton_ < 0) return 0;
  const int button = mouseButton_;
  mouseButton_ = -1;
  const Changed changed = letGo(button, kMouse, 0);
  report(DeviceLink::KeyChange::Released, changed);
  return changed;
}

KeyPad::Changed KeyPad::releaseAll() {
  mouseButton_ = -1;
  Changed changed = 0;
  for (int i = 0; i < kKeyButtonCount; ++i) {
    changed = letGo(i, kFirstHostKey | kSecondHostKey | kMouse, changed);
  }
  report(DeviceLink::KeyChange::Released, changed);
  return changed;
}

}  // namespace r50::desktop

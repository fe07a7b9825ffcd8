#pragma once

#include <array>
#include <cstdint>

#include "servers/GroupManagerTimers.h"
#include "servers/KeyCode.h"
#include "servers/KeyMap.h"

namespace r50 {

class DisplayClient;
class KeySounds;
class ScreenComposer;
struct WindowRecord;

// What the faceplate keys mean: turns the key server's presses and releases, and the expiries
// of the key timers, into window codes. It times the repeat of a held key (as its window asked),
// the hold of ZIN and ZOUT (a tap gives its press only with its release) and their chord, the
// long press of PWR (the power-off) and the light steps of a short one, the popup help after a
// while without keys, and plays the key click and the refusal.
class KeyInterpreter {
 public:
  static constexpr std::uint32_t kRepeatDelayMs = 500;
  static constexpr std::uint32_t kHoldMs = 300;
  static constexpr std::uint32_t kPowerHoldMs = 1000;
  static constexpr std::uint32_t kInactivityMs = 3000;

  // The windows the keys reach, as the group manager routes them.
  class Windows {
   public:
    virtual ~Windows() = default;
    // Whether any window is shown (an overlay, or a pane with a window).
    virtual bool anyShown() const = 0;
    // The window that `code` reaches now, or null.
    virtual const WindowRecord* keyTarget(std::uint32_t code) = 0;
    // Delivers a window code as a key.
    virtual void sendKey(std::uint32_t code) = 0;
    // The factory test page is shown: keys skip the zoom timing, PWR steps only on and off.
    virtual bool factoryTestShown() const = 0;
    // Panes are being chosen (no popup help meanwhile).
    virtual bool selecting() const = 0;
  };

  KeyInterpreter(Windows& windows, GroupManagerTimers& timers, KeySounds& sounds, DisplayClient& display,
                 ScreenComposer& composer)
      : windows_(windows), timers_(timers), sounds_(sounds), display_(display), composer_(composer) {}

  void keyPressed(KeyCode key);
  void keyReleased(KeyCode key);
  // A key timer ran out (any other kind of timer is not the keys' and does nothing here).
  void timerExpired(GroupManagerTimers::Kind timer);

  // PWR has been held long enough: the manager powers the unit off at its next idle step.
  bool powerHeld() const { return powerHeld_; }
  // The power-off has begun: the PWR release that follows does nothing, and every key is up.
  void poweredOff();

  // Popup help shows after a while without keys, while the option is on (it is until the stored
  // settings are loaded).
  void setPopupHelp(bool on) { popupHelpOption_ = on; }
  bool popupHelpOn() const { return popupHelpOption_; }
  // The keys have been idle long enough: the screen shows popup help.
  bool popupHelpDue() const { return inactive_; }
  bool anyKeyDown() const;

 private:
  void dispatch(KeyCode key);
  void pressZoom(KeyCode key, int row);
  void releasePower();
  void sendReleaseCodes(KeyCode key, int row);
  void allKeysUp();
  void firstKeyStillDown();
  void repeatExpired();
  bool takesChords(const WindowRecord* target) const;
  bool isPressed(KeyCode key) const;

  Windows& windows_;
  GroupManagerTimers& timers_;
  KeySounds& sounds_;
  DisplayClient& display_;
  ScreenComposer& composer_;

  std::array<bool, kKeyMapRows> pressed_{};
  // The key pressed while no other was down.
  KeyCode firstKey_ = KeyUp;
  bool repeatArmed_ = false;
  std::uint32_t repeatIntervalMs_ = kRepeatDelayMs;
  bool chordActive_ = false;
  bool powerHeld_ = false;
  bool powerReleaseSwallowed_ = false;
  bool inactive_ = false;
  bool popupHelpOption_ = true;
};

}  // namespace r50

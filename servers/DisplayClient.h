#pragma once

#include <cstdint>

#include "graphics/Surface.h"

namespace r50 {

class GraphicsRegistry;

// The group manager's link to the graphics layer, made at the interface's start-up: the screen
// Surface every window paints into and that is presented on the LCD, the display settings, and
// the LCD light, which a short PWR press steps and an alarm pop-up switches on. Until the link
// exists an alarm pop-up leaves the light alone, and the manager neither steps the light nor
// applies the settings.
class DisplayClient {
 public:
  // The graphics registry (null: the device's own).
  void attach(GraphicsRegistry* graphics) { graphics_ = graphics; }
  GraphicsRegistry& graphics() const;

  // Makes the link; the screen Surface is made once, switching the light on.
  void create();
  bool exists() const { return exists_; }
  // The screen Surface (empty until it is made).
  const SurfaceHandle& screen() const { return screen_; }
  // Whether there is a screen to compose.
  bool canCompose() const { return exists_ && screen_; }
  // Puts the screen Surface on the LCD.
  void present();

  // The display settings and the custom palette read and written back: each write applies them.
  void reapplySettings();
  // Short PWR presses step the light: brightness 10, 5, 0 (which switches it off), then back on;
  // on the factory test page any step after the first switches the light off.
  void stepLight(bool factoryTest);
  // An alarm pop-up on top of the screen switches the light on; its closing gives back the light
  // as it was before.
  void alarmShown();
  void alarmClosed();

 private:
  GraphicsRegistry* graphics_ = nullptr;
  bool exists_ = false;
  SurfaceHandle screen_;
  std::uint8_t lightBeforeAlarm_ = 0;
};

}  // namespace r50

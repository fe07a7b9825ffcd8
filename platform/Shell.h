#pragma once

namespace r50::platform {

// What the firmware asks of the program around it.
class Shell {
 public:
  virtual ~Shell() = default;
  // The device has finished its power-off sequence: the program should end.
  virtual void requestExit() = 0;
};

}  // namespace r50::platform

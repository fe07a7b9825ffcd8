#pragma once

#include <cstdint>
#include <span>

namespace r50::desktop {

// What the faceplate window asks of the running device. The window's thread is not a task:
// every call is made inside the kernel's interrupt bracket, one bracket per call.
class DeviceLink {
 public:
  enum class KeyChange { Pressed, Released };

  virtual ~DeviceLink() = default;
  // Reports the given device keys pressed or released, in order, inside one bracket.
  virtual void reportKeys(KeyChange change, std::span<const std::int32_t> deviceKeys) = 0;
  // Asks the group manager to run the power-off sequence. False when the request could not be
  // sent (no group manager yet, or its queue is full): the device keeps running.
  virtual bool requestShutdown() = 0;
  // Asks the group manager to redraw the whole screen, so that a frame is presented soon.
  virtual void requestRefresh() = 0;
};

}  // namespace r50::desktop

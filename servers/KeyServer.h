#pragma once

#include <cstdint>

#include "kernel/QueueId.h"
#include "servers/KeyCode.h"

namespace r50 {

// Broadcasts the faceplate's key presses and releases: every subscriber's queue gets a KeyDown
// or KeyUp message naming the key. The host calls keyPressed and keyReleased inside its
// interrupt bracket.
class KeyServer {
 public:
  // Message codes of component 12.
  static constexpr std::uint16_t kKeyDown = 0;
  static constexpr std::uint16_t kKeyUp = 1;

  void subscribe(std::uint16_t tag, QueueId subscriber);
  void unsubscribe(std::uint16_t tag, QueueId subscriber);

  void keyPressed(KeyCode key);
  void keyReleased(KeyCode key);
};

// The one key server of the device.
KeyServer& keyServer();

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

class EventSubscriber;

// What windows need of the servers that are not the group manager: the event generator's event
// bus and its own one-shot timer, and the menu server's main menu. The window table is handed
// one at start-up; without it these requests are dropped.
class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // The window is notified of the events it wants until it unsubscribes.
  virtual void subscribe(EventSubscriber& window) = 0;
  virtual void unsubscribe(EventSubscriber& window) = 0;
  // Arms the event generator's own one-shot timer: when it runs out, the event generator fires
  // event 0 to the windows that want it. Cancel removes the timer of that tag.
  virtual void startOneShot(std::uint32_t ms, std::uint16_t tag) = 0;
  virtual void cancelOneShot(std::uint16_t tag) = 0;
  // Opens a menu of the menu server (0 the main menu).
  virtual void openMenu(std::int32_t menu) = 0;
};

}  // namespace r50

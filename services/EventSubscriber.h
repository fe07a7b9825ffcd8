#pragma once

#include <cstdint>

#include "kernel/QueueId.h"

namespace r50 {

// A window as the event generator sees it: it wants some event numbers, is served by one group
// manager queue (which gets one redraw request per event), and is notified outside the event
// generator's lock. Subscribers live in the device heap and are held by counted handles while an
// event is delivered, so a window closed meanwhile is never called after it is freed.
class EventSubscriber {
 public:
  virtual ~EventSubscriber() = default;
  virtual bool wantsEvent(std::uint32_t event) const = 0;
  virtual QueueId groupManagerQueue() const = 0;
  // Called for every event the window wants; the window takes its own lock.
  virtual void notify(std::uint32_t event) = 0;
};

}  // namespace r50

#pragma once

#include <cstdint>

#include "kernel/WaiterList.h"

namespace r50 {

// A group of 32 flags on which tasks wait until every bit of a fixed mask is set. Completing the
// mask releases all waiters at once and clears the flags; with nobody waiting, a completed mask
// stays set until the next wait consumes it.
class EventFlags {
 public:
  explicit EventFlags(std::uint32_t mask) : mask_(mask) {}
  EventFlags(const EventFlags&) = delete;
  EventFlags& operator=(const EventFlags&) = delete;

  // Returns at once (consuming the flags) if the mask is complete; otherwise waits until it is.
  void wait();
  // Sets bits; releases every waiter when the mask is complete. Also from interrupt context.
  void set(std::uint32_t bits);

  std::uint32_t flags() const { return flags_; }
  std::uint16_t waiterCount() const { return waiters_.count(); }

 private:
  bool complete() const { return (mask_ & flags_) == mask_; }

  const std::uint32_t mask_;
  std::uint32_t flags_ = 0;
  WaiterList waiters_;
};

}  // namespace r50

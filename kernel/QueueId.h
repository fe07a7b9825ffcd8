#pragma once

#include <cstdint>

namespace r50 {

// How a sender names a message queue: a slot of the queue directory and the generation of the
// queue registered there, so that a message to a queue that has since gone is refused instead of
// reaching the next queue in the same slot.
struct QueueId {
  std::uint16_t slot = 0xFFFF;
  std::uint16_t generation = 0;

  // The id of no queue: what a component without a queue registers, and a client holds before
  // its server exists.
  static constexpr QueueId none() { return QueueId{0xFFFF, 0}; }

  friend bool operator==(const QueueId&, const QueueId&) = default;
};

}  // namespace r50

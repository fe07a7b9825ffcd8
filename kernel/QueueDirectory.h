#pragma once

#include <array>
#include <cstdint>

#include "foundation/SharedHandle.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"

namespace r50 {

class MessageQueue;

// Every message queue of the device, in 100 slots. A queue's id is its slot and the generation it
// was registered with, so an id outlives nothing: once its queue is gone, sends to it fail.
class QueueDirectory {
 public:
  static constexpr std::uint16_t kSlots = 100;
  static constexpr std::uint16_t kNoSlot = 0xFFFF;

  QueueDirectory() = default;
  QueueDirectory(const QueueDirectory&) = delete;
  QueueDirectory& operator=(const QueueDirectory&) = delete;

  // Sends `message` to the queue `destination` names (or to where that queue forwards). The
  // queue then holds its own reference. A request (code 10000 or more) must name a valid reply
  // queue, and the send then waits on it for the answer, for `timeoutMs` (-1: no limit).
  // Results: ResultOk, ResultNoQueue, ResultQueueFull, ResultBadReplyQueue, or the reply wait's
  // ResultTimeout. A refused message stays with the sender. Any task, hosted server or
  // interrupt may send; only a task may send a request.
  std::uint32_t send(QueueId destination, const SharedHandle<Message>& message,
                     std::int32_t timeoutMs = -1);

  // The 100 ms time processing: counts down the running time-outs and wakes the tasks whose wait
  // ran out. Inside the interrupt bracket.
  void processTimeouts();

  // Lock held: the queue `id` names, or null.
  MessageQueue* find(QueueId id) const;

  std::uint16_t queueCount() const { return queueCount_; }
  std::uint16_t peakQueueCount() const { return peakQueueCount_; }
  QueueId lastDestination() const { return lastDestination_; }

 private:
  friend class MessageQueue;
  struct Slot {
    MessageQueue* queue = nullptr;
    std::uint16_t generation = 0;
  };

  // Lock held, all of these.
  void registerQueue(MessageQueue& queue);
  void unregisterQueue(MessageQueue& queue);
  std::uint32_t deliver(QueueId destination, const SharedHandle<Message>& message);
  void startTimeout(MessageQueue& queue, std::uint16_t steps);
  void stopTimeout(MessageQueue& queue);
  void wakeWaiter(MessageQueue& queue);

  std::uint16_t nextFree_ = 0;
  std::array<Slot, kSlots> slots_{};
  std::uint16_t timedWaitCount_ = 0;
  std::array<std::uint16_t, kSlots> timedWait_{};
  std::uint16_t nextGeneration_ = 0;
  QueueId lastDestination_ = QueueId::none();
  std::uint16_t queueCount_ = 0;
  std::uint16_t peakQueueCount_ = 0;
};

// The device's one directory.
QueueDirectory& queueDirectory();

}  // namespace r50

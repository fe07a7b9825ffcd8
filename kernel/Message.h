#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "kernel/QueueId.h"
#include "kernel/Result.h"

namespace r50 {

// The base of every message between servers. A message is a heap object held by shared handles:
// the sender's, then the queue's, then the receiver's. Message classes add their payload after
// these fields.
class Message : public HeapObject {
 public:
  // Codes from here on are requests: the sender names its reply queue and waits for the answer.
  static constexpr std::uint16_t kFirstRequestCode = 10000;

  Message(std::uint32_t component, std::uint16_t operation)
      : componentId(component), code(operation) {}
  Message(std::uint32_t component, std::uint16_t operation, QueueId reply)
      : componentId(component), code(operation), replyQueue(reply) {}
  virtual ~Message() = default;

  bool isRequest() const { return code >= kFirstRequestCode; }
  // The kernel's own marker of a wait that timed out.
  bool isTimeoutMarker() const { return componentId == 0 && code == 0; }

  // The server whose protocol the message belongs to, and the operation within it.
  std::uint32_t componentId;
  std::uint16_t code;
  std::uint16_t spare = 0;
  // The slot of the queue the sender addressed, before any forwarding; written by send.
  std::uint16_t destinationIndex = 0;
  ListLinks<Message> links;
  // Requests only: where the answer goes.
  QueueId replyQueue = QueueId::none();
};

// Put in a queue by the 100 ms time processing when a wait on it times out.
class TimeoutMarker final : public Message {
 public:
  TimeoutMarker() : Message(0, 0) {}
  std::uint32_t result = ResultTimeout;
};

}  // namespace r50

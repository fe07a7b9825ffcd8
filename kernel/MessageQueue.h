#pragma once

#include <cstdint>

#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"

namespace r50 {

class Task;

// A receiver's queue of messages, first in, first out, at most 500. Senders name it by its
// QueueId in the queue directory, never by pointer. Only its owner task waits on it.
class MessageQueue : public HeapObject {
 public:
  static constexpr std::uint16_t kMaxMessages = 500;

  // Registers the queue in the directory, which gives it its id. With all slots taken it stays
  // unregistered: its id names no queue and sends to it fail.
  MessageQueue();
  // Unregisters and drops every message still queued.
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  QueueId id() const { return id_; }
  QueueId forwardId() const { return forward_; }
  std::uint16_t count() const;

  // Waits until the queue holds a message: ResultOk, or ResultTimeout when `timeoutMs` (counted in
  // 100 ms steps; -1 for none, and below 100 ms never runs out) passed first. Takes nothing out.
  std::uint32_t wait(std::int32_t timeoutMs = -1, std::uint64_t tag = 0);
  // Takes the head message out into `out` (dropping what `out` held); ResultQueueEmpty if none.
  std::uint32_t get(SharedHandle<Message>& out);
  // The receive idiom of every server loop: waits without a time limit and takes the head.
  SharedHandle<Message> receive();

  // Messages sent to this queue are delivered to `target` instead (a hosted server's queue
  // forwards to the start-up task's shared queue). Ignored unless both ids are valid.
  void setForward(QueueId target);
  // Drops every message and takes a new identity, so that late answers to the old one are
  // refused.
  void reset();

  // Lock held: waits as wait() does and returns with the lock held.
  std::uint32_t waitLocked(std::int32_t timeoutMs, std::uint64_t tag);

 private:
  friend class QueueDirectory;

  QueueId id_ = QueueId::none();
  QueueId forward_ = QueueId::none();
  Task* waitingTask_ = nullptr;
  HandleList<Message> messages_;
  // In 100 ms steps; kNoTimeout while none runs.
  static constexpr std::uint16_t kNoTimeout = 0xFFFF;
  std::uint16_t timeout_ = kNoTimeout;
  std::uint64_t tag_ = 0;
};

}  // namespace r50

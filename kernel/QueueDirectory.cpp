#include "kernel/QueueDirectory.h"

#include "kernel/Kernel.h"
#include "kernel/KernelCheck.h"
#include "kernel/KernelLock.h"
#include "kernel/MessageQueue.h"

namespace r50 {

QueueDirectory& queueDirectory() {
  static QueueDirectory directory;
  return directory;
}

MessageQueue* QueueDirectory::find(QueueId id) const {
  if (id.slot >= kSlots) return nullptr;
  const Slot& slot = slots_[id.slot];
  return slot.queue != nullptr && slot.generation == id.generation ? slot.queue : nullptr;
}

void QueueDirectory::registerQueue(MessageQueue& queue) {
  ++queueCount_;
  if (queueCount_ > peakQueueCount_) peakQueueCount_ = queueCount_;
  if (nextFree_ == kNoSlot) {
    queue.id_ = queue.forward_ = QueueId::none();
    return;
  }
  const std::uint16_t index = nextFree_;
  slots_[index] = Slot{&queue, nextGeneration_};
  queue.id_ = queue.forward_ = QueueId{index, nextGeneration_};
  // The next free slot: onwards from this one, wrapping; none when the search comes back here.
  std::uint16_t candidate = index;
  do {
    candidate = static_cast<std::uint16_t>((candidate + 1) % kSlots);
  } while (candidate != index && slots_[candidate].queue != nullptr);
  nextFree_ = candidate != index ? candidate : kNoSlot;
  ++nextGeneration_;
}

void QueueDirectory::unregisterQueue(MessageQueue& queue) {
  --queueCount_;
  if (find(queue.id_) != &queue) return;
  stopTimeout(queue);
  slots_[queue.id_.slot].queue = nullptr;
  if (nextFree_ == kNoSlot) nextFree_ = queue.id_.slot;
  queue.id_ = queue.forward_ = QueueId::none();
}

void QueueDirectory::startTimeout(MessageQueue& queue, std::uint16_t steps) {
  stopTimeout(queue);
  if (find(queue.id_) != &queue) return;
  queue.timeout_ = steps;
  timedWait_[timedWaitCount_++] = queue.id_.slot;
}

void QueueDirectory::stopTimeout(MessageQueue& queue) {
  queue.timeout_ = MessageQueue::kNoTimeout;
  queue.tag_ = 0;
  for (std::uint16_t i = 0; i < timedWaitCount_; ++i) {
    if (timedWait_[i] == queue.id_.slot && slots_[timedWait_[i]].queue == &queue) {
      timedWait_[i] = timedWait_[--timedWaitCount_];
      return;
    }
  }
}

void QueueDirectory::wakeWaiter(MessageQueue& queue) {
  Task* waiter = queue.waitingTask_;
  if (waiter == nullptr) return;
  queue.waitingTask_ = nullptr;
  Kernel::instance().makeReady(*waiter);
}

std::uint32_t QueueDirectory::deliver(QueueId destination, const SharedHandle<Message>& message) {
  // The addressed queue must still be the one the sender named: a stale id must not reach the
  // newer queue that took its slot, forwarding or not.
  MessageQueue* addressed = find(destination);
  if (addressed == nullptr) return ResultNoQueue;
  MessageQueue* queue = find(addressed->forward_);
  if (queue == nullptr) return ResultNoQueue;
  if (queue->messages_.count() >= MessageQueue::kMaxMessages) return ResultQueueFull;
  stopTimeout(*queue);
  message->destinationIndex = destination.slot;
  queue->messages_.append(message);
  wakeWaiter(*queue);
  return ResultOk;
}

std::uint32_t QueueDirectory::send(QueueId destination, const SharedHandle<Message>& message,
                                   std::int32_t timeoutMs) {
  if (!message) return ResultNoQueue;
  KernelLock& lock = kernelLock();
  lock.enter();
  const bool request = message->isRequest();
  // A request waits for its answer as the running task: only that task's thread may send one.
  kernelCheck(!request || !Kernel::exists() || Kernel::instance().callerIsRunningTask(),
              "a request was sent from a thread that is not the running task's");
  if (request && find(message->replyQueue) == nullptr) {
    lock.leave();
    return ResultBadReplyQueue;
  }
  lastDestination_ = destination;
  std::uint32_t result = deliver(destination, message);
  if (result != ResultOk) {
    lock.leave();
    return result;
  }
  // A woken receiver that outranks the sender runs now (never inside an interrupt).
  if (Kernel::exists()) {
    Kernel::instance().reschedule();
    lock.enter();
  }
  if (request) {
    MessageQueue* replyQueue = find(message->replyQueue);
    result = replyQueue != nullptr ? replyQueue->waitLocked(timeoutMs, 0) : ResultBadReplyQueue;
  }
  lock.leave();
  return result;
}

void QueueDirectory::processTimeouts() {
  // Work from a copy of the list: queues leave it as their time runs out.
  std::array<std::uint16_t, kSlots> pending;
  const std::uint16_t count = timedWaitCount_;
  for (std::uint16_t i = 0; i < count; ++i) pending[i] = timedWait_[i];
  for (std::uint16_t i = 0; i < count; ++i) {
    MessageQueue* queue = slots_[pending[i]].queue;
    if (queue == nullptr || queue->timeout_ == MessageQueue::kNoTimeout) continue;
    if (--queue->timeout_ != 0) continue;
    stopTimeout(*queue);
    if (queue->messages_.count() < MessageQueue::kMaxMessages) {
      auto* marker = new TimeoutMarker;
      if (marker != nullptr) queue->messages_.append(SharedHandle<Message>(marker));
    }
    wakeWaiter(*queue);
  }
}

}  // namespace r50

#include "kernel/MessageQueue.h"

#include <algorithm>

#include "kernel/Kernel.h"
#include "kernel/KernelCheck.h"
#include "kernel/KernelLock.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

MessageQueue::MessageQueue() {
  KernelLock::Guard guard(kernelLock());
  queueDirectory().registerQueue(*this);
}

MessageQueue::~MessageQueue() {
  KernelLock::Guard guard(kernelLock());
  queueDirectory().unregisterQueue(*this);
  messages_.clear();
}

std::uint16_t MessageQueue::count() const {
  KernelLock::Guard guard(kernelLock());
  return messages_.count();
}

std::uint32_t MessageQueue::wait(std::int32_t timeoutMs, std::uint64_t tag) {
  KernelLock::Guard guard(kernelLock());
  return waitLocked(timeoutMs, tag);
}

std::uint32_t MessageQueue::waitLocked(std::int32_t timeoutMs, std::uint64_t tag) {
  if (!messages_.isEmpty()) return ResultOk;
  // Nothing can arrive while no task runs to send it, or for a caller that is not a task.
  if (!Kernel::exists() || Kernel::instance().currentTask() == nullptr ||
      Kernel::instance().inInterrupt()) {
    return ResultTimeout;
  }
  tag_ = tag;
  if (timeoutMs >= 0) {
    // Counted in whole 100 ms steps; a wait shorter than one step never times out.
    const auto steps = static_cast<std::uint16_t>(std::min<std::int32_t>(timeoutMs / 100, kNoTimeout - 1));
    if (steps > 0) queueDirectory().startTimeout(*this, steps);
  }
  Kernel& kernel = Kernel::instance();
  kernelCheck(waitingTask_ == nullptr, "two tasks waited on one queue");
  waitingTask_ = kernel.currentTask();
  kernel.blockCurrentTask(WaitReason::Queue);
  kernelLock().enter();
  Message* head = messages_.first();
  // Only the time processing wakes a waiter without a message: if even its marker could not be
  // made, the wait has still timed out.
  if (head == nullptr) return ResultTimeout;
  if (head->isTimeoutMarker()) {
    SharedHandle<Message> marker = messages_.takeHead();
    return static_cast<TimeoutMarker*>(marker.get())->result;
  }
  return ResultOk;
}

std::uint32_t MessageQueue::get(SharedHandle<Message>& out) {
  out.reset();
  KernelLock::Guard guard(kernelLock());
  out = messages_.takeHead();
  return out ? ResultOk : ResultQueueEmpty;
}

SharedHandle<Message> MessageQueue::receive() {
  SharedHandle<Message> message;
  for (;;) {
    while (wait() != ResultOk) {
    }
    if (get(message) == ResultOk) return message;
  }
}

void MessageQueue::setForward(QueueId target) {
  KernelLock::Guard guard(kernelLock());
  QueueDirectory& directory = queueDirectory();
  if (directory.find(id_) != this || directory.find(target) == nullptr) return;
  forward_ = target;
}

void MessageQueue::reset() {
  KernelLock::Guard guard(kernelLock());
  QueueDirectory& directory = queueDirectory();
  directory.unregisterQueue(*this);
  timeout_ = kNoTimeout;
  tag_ = 0;
  messages_.clear();
  directory.registerQueue(*this);
}

}  // namespace r50

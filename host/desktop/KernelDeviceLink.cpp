/*
 * Passes the window's key changes and requests into a running device kernel: keys go to the key
 * server, and shutdown and refresh go as payload-less messages to the group manager's queue, found
 * through the component directory. With no kernel, every call returns at once, and the sending
 * calls give false.
 */
#include "host/desktop/KernelDeviceLink.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/QueueDirectory.h"
#include "servers/KeyServer.h"

namespace r50::desktop {

void KernelDeviceLink::reportKeys(KeyChange change, std::span<const std::int32_t> deviceKeys) {
  if (!Kernel::exists()) return;
  // One bracket spans the whole loop, so every key of one change is reported inside it.
  Kernel::Interrupt bracket(Kernel::instance());
  for (std::int32_t key : deviceKeys) {
    if (change == KeyChange::Pressed) {
      keyServer().keyPressed(static_cast<KeyCode>(key));
    } else {
      keyServer().keyReleased(static_cast<KeyCode>(key));
    }
  }
}

bool KernelDeviceLink::sendToGroupManager(std::uint16_t code) {
  if (!Kernel::exists()) return false;
  Kernel::Interrupt bracket(Kernel::instance());
  QueueId queue;
  ComponentInfo info;
  // A failed lookup or a queue of none leaves nowhere to send, so no message is made.
  if (componentDirectory().lookup(GroupManagerId, queue, info) != 0 || queue == QueueId::none()) {
    return false;
  }
  // A plain message without payload; made from the device heap, as every message is.
  auto* message = new Message(GroupManagerId, code);
  if (message == nullptr) return false;
  // True only when the queue accepts the message within kSendTimeoutMs; requestRefresh ignores
  // this result.
  return queueDirectory().send(queue, SharedHandle<Message>(message), kSendTimeoutMs) == ResultOk;
}

bool KernelDeviceLink::requestShutdown() { return sendToGroupManager(kShutdown); }

void KernelDeviceLink::requestRefresh() { sendToGroupManager(kRefreshAll); }

}  // namespace r50::desktop

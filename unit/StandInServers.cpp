#include "unit/StandInServers.h"

#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "kernel/Mutex.h"
#include "kernel/ServerRegistration.h"
#include "servers/GroupManagerRequests.h"

namespace r50 {

namespace {
void dropMessage(SharedHandle<Message>& message) { message.reset(); }
}  // namespace

void standInTaskEntry(void* argument) {
  const auto& identity = *static_cast<const StandInIdentity*>(argument);
  auto* queue = new MessageQueue;
  componentDirectory().registerProvider(identity.component, kServerKind, queue->id(), identity.info);
  for (;;) {
    queue->receive();
  }
}

void registerHostedStandIn(const StandInIdentity& identity, void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  QueueId queueId = QueueId::none();
  if (identity.takesMessages) {
    // Kept for the life of the process, like a server's static queue.
    auto* queue = new MessageQueue;
    queue->setForward(registration.sharedQueue->id());
    queueId = queue->id();
    registration.queueIndex = static_cast<std::int16_t>(queueId.slot);
    registration.handler = &dropMessage;
  }
  static Mutex registering;
  Mutex::Guard guard(registering);
  componentDirectory().registerProvider(identity.component, kServerKind, queueId, identity.info);
}

}  // namespace r50

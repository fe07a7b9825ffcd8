#include "unit/StandInServers.h"

#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"
#include "kernel/Mutex.h"
#include "kernel/ServerRegistration.h"

namespace r50 {

namespace {
void dropMessage(SharedHandle<Message>& message) { message.reset(); }
}  // namespace

void registerHostedStandIn(const StandInIdentity& identity, void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  // Kept for the life of the process, like a server's static queue.
  auto* queue = new MessageQueue;
  // The start-up task learns the slot and handler through the registration; the slot is narrowed
  // to 16 bits.
  queue->setForward(registration.sharedQueue->id());
  registration.queueIndex = static_cast<std::int16_t>(queue->id().slot);
  registration.handler = &dropMessage;
  static Mutex registering;
  Mutex::Guard guard(registering);
  componentDirectory().registerProvider(identity.component, kServerKind, queue->id(), identity.info);
}

}  // namespace r50

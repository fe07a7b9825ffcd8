#include "graphics/GraphicsServer.h"

#include "graphics/GraphicsRegistry.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"
#include "kernel/ServerRegistration.h"

namespace r50 {

void graphicsServerEntry(void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  graphicsRegistry();
  // Kept for the life of the process. No handler: nothing is ever handled for this server.
  auto* queue = new MessageQueue;
  queue->setForward(registration.sharedQueue->id());
  registration.queueIndex = static_cast<std::int16_t>(queue->id().slot);
  registration.handler = nullptr;
  componentDirectory().registerProvider(GraphicsId, kServerKind, queue->id(), ComponentInfo{1, 0, 0});
}

}  // namespace r50

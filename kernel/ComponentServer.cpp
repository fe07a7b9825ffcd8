/*
 * Runs the component server task, which registers a new queue of its own as component 1's provider
 * and then takes messages off it forever.
 */
#include "kernel/ComponentServer.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"

namespace r50 {

void componentServerEntry(void*) {
  auto* queue = new MessageQueue;
  componentDirectory().registerProvider(ComponentServerId, kServerKind, queue->id(), {1, 0, 0});
  // Never returns, so the queue allocated above stays registered and alive for the whole run.
  for (;;) queue->receive();
}

}  // namespace r50

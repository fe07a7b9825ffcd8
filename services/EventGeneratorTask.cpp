#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"
#include "services/EventGenerator.h"

namespace r50 {

void eventGeneratorEntry(void*) {
  // The task's queue lives as long as the device.
  auto* queue = new MessageQueue;
  EventGenerator& generator = eventGenerator();
  // The provider subscriptions come before the registration, so the event generator hears of
  // its own component like any other.
  generator.start(queue->id());
  componentDirectory().registerProvider(EventGeneratorId, kServerKind, queue->id(), {1, 0, 0});
  for (;;) generator.handle(queue->receive());
}

}  // namespace r50

#include "unit/EventGeneratorWiring.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/QueueDirectory.h"
#include "kernel/TickThread.h"
#include "services/EventGenerator.h"
#include "services/EventGeneratorMessages.h"

namespace r50 {

namespace {

// Every 20 ms, inside the interrupt bracket: the tick message to the queue the event generator
// registered. Until it has registered no queue takes the tick, and no message is made for
// nobody; a tick the queue cannot take is simply lost.
void sendTick() {
  QueueId queue;
  ComponentInfo info;
  if (componentDirectory().lookup(EventGeneratorId, queue, info) != 0) return;
  queueDirectory().send(queue,
                        SharedHandle<Message>(new Message(EventGeneratorId, EventGeneratorTick)),
                        EventGenerator::kSendTimeoutMs);
}

}  // namespace

void unitEventGeneratorEntry(void* argument) {
  TickThread::handDuty(TickThread::Period::Every20ms, &sendTick);
  eventGeneratorEntry(argument);
}

}  // namespace r50

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"
#include "sonar/SonarEngine.h"

namespace r50 {

void sonarTaskEntry(void*) {
  // The task's queue lives as long as the device.
  auto* queue = new MessageQueue;
  SonarEngine& engine = sonarEngine();
  engine.start(queue->id());
  componentDirectory().registerProvider(SonarId, kServerKind, queue->id(), {1, 0, 0});
  for (;;) {
    SharedHandle<Message> message = queue->receive();
    if (message) engine.handle(*message);
  }
}

}  // namespace r50

#include "unit/SonarWiring.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/TickThread.h"
#include "servers/GroupManagerRequests.h"
#include "sonar/SonarEngine.h"

namespace r50 {

namespace {

// Every 50 ms, inside the interrupt bracket: the engine's ping tick, once the Sonar task has
// started the engine and registered it. Before then the engine may not even be made, and the
// interrupt must not make it.
void pingTick() {
  QueueId queue;
  ComponentInfo info;
  if (componentDirectory().lookup(SonarId, queue, info) != 0) return;
  sonarEngine().pingTick();
}

// A new transducer type changes what the sonar menus offer: the group manager rebuilds the
// page menu.
void rebuildMenus() { GroupManagerClient::find().rebuildPageMenu(); }

}  // namespace

void unitSonarEntry(void* argument) {
  TickThread::handDuty(TickThread::Period::Every50ms, &pingTick);
  sonarEngine().setTransducerChanged(&rebuildMenus);
  sonarTaskEntry(argument);
}

}  // namespace r50

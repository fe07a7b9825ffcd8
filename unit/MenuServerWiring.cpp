#include "unit/MenuServerWiring.h"

#include "kernel/QueueId.h"
#include "servers/MenuServer.h"
#include "services/ResetOptions.h"

namespace r50 {

namespace {
void closeMenus(QueueId owner) { menuServer().closeMenus(owner); }
}  // namespace

void unitMenuServerEntry(void* registration) {
  menuServerEntry(registration);
  setResetOptionsMenus(&closeMenus);
}

}  // namespace r50

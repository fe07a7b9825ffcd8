#include "unit/UnitGroupManager.h"

#include "kernel/Kernel.h"
#include "servers/GroupManager.h"
#include "unit/StandInServers.h"
#include "unit/StandInTimers.h"

namespace r50 {

namespace {
StandInTimers standInTimers;
StandInInterfaceStartup standInStartup;
}  // namespace

void setUnitStartMode(std::uint8_t testMode) { groupManager().setStartMode(testMode); }

void unitGroupManagerEntry(void*) {
  standInTimers.start();
  GroupManager::Wiring wiring;
  wiring.timers = &standInTimers;
  wiring.startup = &standInStartup;
  wiring.shell = &Kernel::instance().shell();
  groupManagerEntry(&wiring);
}

}  // namespace r50

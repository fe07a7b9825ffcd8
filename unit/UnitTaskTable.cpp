#include "unit/UnitTaskTable.h"

#include "graphics/GraphicsServer.h"
#include "kernel/ComponentId.h"
#include "kernel/ComponentServer.h"
#include "kernel/IdleTask.h"
#include "unit/AudioWiring.h"
#include "unit/AlarmsWiring.h"
#include "unit/EventGeneratorWiring.h"
#include "unit/MenuServerWiring.h"
#include "unit/SonarWiring.h"
#include "unit/StandInServers.h"
#include "unit/UnitGroupManager.h"
#include "servers/KeyServer.h"
#include "servers/ModeServer.h"
#include "storage/DataStorageTask.h"

namespace r50 {

namespace {

// The registrations of the servers that stand in for those not built yet.
constexpr StandInIdentity kTests{TestsId, {1, 0, 0}};

}  // namespace

// The row count must match kUnitTaskRowCount. Extra rows fail to compile, while missing rows would
// be filled with zero-initialised entries.
const std::array<TaskRow, kUnitTaskRowCount> kUnitTaskTable = {{
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {255, &componentServerEntry, nullptr, true, 500, "ComponentServer"},
    {210, &unitAudioEntry, nullptr, false, 0, "Audio"},
    {200, &keyServerEntry, nullptr, false, 0, "KeyServer"},
    {190, &unitSonarEntry, nullptr, true, 4096, "Sonar"},
    {70, &standInHostedEntry<kTests>, nullptr, false, 0, "Tests"},
    {180, &graphicsServerEntry, nullptr, false, 0, "Graphics"},
    {160, &dataStorageEntry, nullptr, true, 4096, "DataStorage"},
    {150, &unitMenuServerEntry, nullptr, false, 0, "MenuServer"},
    {150, &modeServerEntry, nullptr, false, 0, "ModeServer"},
    {140, &unitEventGeneratorEntry, nullptr, true, 10240, "EventGenerator"},
    {130, &unitAlarmsEntry, nullptr, false, 0, "Alarms"},
    {100, &unitGroupManagerEntry, nullptr, true, 10240, "GroupManager"},
}};

}  // namespace r50

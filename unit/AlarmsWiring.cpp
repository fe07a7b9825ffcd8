#include "unit/AlarmsWiring.h"

#include <cstdint>

#include "services/Alarms.h"
#include "services/AlarmsClient.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "sonar/SonarEngine.h"

namespace r50 {

namespace {

// The sonar task's way to the Alarms server; made once the server has registered.
AlarmsClient* fishAlarms = nullptr;

// A fish symbol's sound number is its alarm type (3..6).
void raiseFishAlarm(std::uint8_t type) {
  if (fishAlarms != nullptr) fishAlarms->raise(type);
}

}  // namespace

void unitAlarmsEntry(void* registration) {
  alarmsServerEntry(registration);
  alarms().link(&audio(), &eventGenerator());
  fishAlarms = new AlarmsClient;
  sonarEngine().setAlarmSound(&raiseFishAlarm);
}

}  // namespace r50

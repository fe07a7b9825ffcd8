#pragma once

namespace r50 {

// The unit's Alarms row: starts the Alarms server (services/Alarms.h), hands it the audio server
// and the event generator's timers, and lets the sonar engine's fish alarms raise through an
// Alarms client.
void unitAlarmsEntry(void* registration);

}  // namespace r50

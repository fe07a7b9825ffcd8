#pragma once

namespace r50 {

// The unit's Sonar row: hands the tick its 50 ms duty, the sonar engine's ping tick, hands the
// engine the group manager's page menu rebuild for a transducer type change, and runs the Sonar
// task (sonar/SonarEngine.h).
void unitSonarEntry(void* argument);

}  // namespace r50

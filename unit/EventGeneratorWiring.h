#pragma once

namespace r50 {

// The unit's EventGenerator row: hands the tick its 20 ms duty, the tick message to the event
// generator's queue, and runs the event generator's task (services/EventGenerator.h).
void unitEventGeneratorEntry(void* argument);

}  // namespace r50

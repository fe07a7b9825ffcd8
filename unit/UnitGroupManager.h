#pragma once

namespace r50 {

// The unit's group manager row: wires the manager to the servers of this unit (the event
// generator's timers, Audio for the key sounds, the window table for the interface start-up and
// its factory for the windows) and runs it.
void unitGroupManagerEntry(void* unused);

}  // namespace r50

#pragma once

namespace r50 {

// The lowest task (priority 0): it runs whenever nothing else can, never blocks, notes that it
// has run (the event generator's load estimate reads that) and naps 50 ms at a time.
void idleTaskEntry(void* argument);

// Waits until the Idle task has run once more, that is until every other task is blocked.
// For a task; nothing in the unit's firmware needs it, but a test or a tool may.
void waitForIdle();

}  // namespace r50

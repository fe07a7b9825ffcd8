#pragma once

namespace r50 {

// The lowest task (priority 0): it runs whenever nothing else can, never blocks, notes that it
// has run (the event generator's load estimate reads that) and naps 50 ms at a time.
void idleTaskEntry(void* argument);

}  // namespace r50

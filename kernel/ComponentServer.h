#pragma once

namespace r50 {

// The component server's task (component 1, priority 255): it has a queue and registers, so that
// the protocol of provider notifications has a home, and drops whatever it receives.
void componentServerEntry(void* argument);

}  // namespace r50

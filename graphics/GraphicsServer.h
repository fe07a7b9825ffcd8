#pragma once

namespace r50 {

// The Graphics row of the task table: a hosted server that takes no messages. Its entry builds
// the graphics registry (with the shared screen buffer), makes its own queue linked to the
// hosted servers' shared queue and registers it as component 10. Drawing itself is a direct
// call on the caller's task.
void graphicsServerEntry(void* registration);

}  // namespace r50

#include "kernel/IdleTask.h"

#include "kernel/Kernel.h"

namespace r50 {

void idleTaskEntry(void*) {
  Kernel& kernel = Kernel::instance();
  for (;;) {
    kernel.noteIdleHasRun();
    kernel.clock().idle(50);
  }
}

}  // namespace r50

/*
 * Runs the Idle task, which loops for ever napping 50 ms per pass; while waitForIdle() has asked,
 * each pass sets the shared flags that waitForIdle() is waiting on.
 */
#include "kernel/IdleTask.h"

#include <atomic>

#include "kernel/EventFlags.h"
#include "kernel/Kernel.h"

namespace r50 {

namespace {
EventFlags& idleFlags() {
  static EventFlags flags(1);
  return flags;
}
std::atomic<bool> idleWanted{false};
}  // namespace

void idleTaskEntry(void*) {
  Kernel& kernel = Kernel::instance();
  for (;;) {
    if (idleWanted.load()) idleFlags().set(1);
    kernel.noteIdleHasRun();
    kernel.clock().idle(50);
  }
}

void waitForIdle() {
  idleWanted.store(true);
  idleFlags().wait();
  idleWanted.store(false);
}

}  // namespace r50

#pragma once

#include <atomic>
#include <cstdint>

namespace r50::platform {

class TaskThread;

// A task's part in the kernel's critical section, shared by the kernel lock and the host's park
// signal.
//
// The task holding the processor enters and leaves kernel operations by counting them in its own
// section, with no atomic read-modify-write. A thread that is not that task (an interrupt source,
// a host thread) closes the kernel lock's gate and then waits until every task's depth is 0. The
// park signal, which stops the running task for an interrupt, never stops it inside a kernel
// operation: it leaves a note here and the task stops as it leaves its outermost operation.
struct TaskSection {
  // How many kernel operations the thread is inside. Written only by the thread itself.
  std::atomic<std::uint32_t> depth{0};
  // Set by the park signal's handler when it found the thread inside a kernel operation.
  std::atomic<std::uint32_t> parkDeferred{0};
  // The thread to stop when the note is taken up.
  TaskThread* thread = nullptr;
  // The next task's section: the kernel lock keeps every task's section in one list.
  TaskSection* next = nullptr;
};

// The section of the task whose thread this is, while the thread runs device code; null on every
// other thread, and on a task's thread outside device code (a blocking host call, a finished task).
inline constinit thread_local TaskSection* thisTaskSection = nullptr;

}  // namespace r50::platform

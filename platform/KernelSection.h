#pragma once

#include <atomic>
#include <cstdint>

namespace r50::platform {

// What the kernel lock and the park signal share about the kernel's critical section.
//
// The task holding the processor enters and leaves kernel operations without any atomic
// read-modify-write: it only counts its depth in its own thread's record. Every other thread
// (interrupt sources, a task returning from a blocking host call, host threads) takes a lock among
// themselves and then closes the gate: it publishes a request number, and the task holding the
// processor answers it from a point outside any kernel operation. The park signal makes it answer
// at once, or, when the signal finds it inside an operation, as it leaves its outermost one. Once
// answered, the task enters kernel operations only through the lock, until the gate opens again.

// The calling host thread's part. Written by the thread itself; its park signal handler reads it.
struct ThreadSection {
  // How many kernel operations the thread is inside.
  std::atomic<std::uint32_t> depth{0};
  // Set by the park signal's handler when it found the thread inside an operation: the thread
  // does what the signal asked as soon as its depth is back to 0.
  std::atomic<std::uint32_t> signalDeferred{0};
  // True while the thread carries the task that holds the processor, in device code: only such a
  // thread may enter without the lock. Read and written by the thread itself only.
  bool taskSide = false;
};

inline constinit thread_local ThreadSection thisThreadSection;

// The process's one gate: the unit has one processor.
struct SectionGate {
  // 0 while open; otherwise the number of the closing in progress.
  std::atomic<std::uint32_t> request{0};
  // The newest closing the task holding the processor has answered.
  std::atomic<std::uint32_t> answer{0};
};

inline constinit SectionGate sectionGate;

}  // namespace r50::platform

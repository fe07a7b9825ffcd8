#pragma once

#include <atomic>
#include <cstdint>

namespace r50::platform {

// Waits on and wakes a 32-bit word with the Linux futex call. Both are safe inside a signal
// handler, which is why the task threads' stop and go protocol is built on them rather than on
// mutexes or condition variables.

// Sleeps while `word` holds `expected`. May return early (a signal, a spurious wake): callers loop.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected);
void futexWakeAll(std::atomic<std::uint32_t>& word);

}  // namespace r50::platform

#pragma once

namespace r50 {

// The kernel's rules, checked in every build: a broken rule would otherwise show only as a
// device that hangs. A failed check names the rule on the error stream and ends the program.
[[noreturn]] void kernelCheckFailed(const char* rule);

inline void kernelCheck(bool holds, const char* rule) {
  if (!holds) [[unlikely]] kernelCheckFailed(rule);
}

}  // namespace r50

#pragma once

#include <functional>
#include <string>

namespace r50::test {

// The device's kernel lives as long as its process and is never torn down, just like on the unit.
// A test that starts a kernel therefore runs it in a child process of its own: the child runs the
// scenario, writes what it observed to `output`, and ends; the parent checks the result.
struct ChildOutcome {
  bool finished = false;  // false: killed after the time limit (the device hung)
  int exitStatus = -1;    // the child's exit status, or the signal number negated
  std::string output;
};

ChildOutcome runInChildProcess(const std::function<void(std::string& output)>& scenario,
                               int timeLimitSeconds = 60);

}  // namespace r50::test

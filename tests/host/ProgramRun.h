#pragma once

// Runs the emulator program as a user runs it, from a shell, and keeps what it printed.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace r50::test {

struct ProgramRun {
  int status;  // the exit status, or -1 when the program did not exit by itself
  std::string output;  // standard output and standard error together
};

inline ProgramRun runProgram(const std::string& arguments, const std::string& program = R50EMU_PATH) {
  const std::string command = "'" + program + "' " + arguments + " 2>&1";
  ProgramRun result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace r50::test

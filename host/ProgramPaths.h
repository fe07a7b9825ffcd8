#pragma once

#include <string>

namespace r50::host {

// The two files the emulator keeps beside itself: the flash memory and the window position.
struct ProgramPaths {
  std::string flash;           // <program without extension>.dat
  std::string windowPosition;  // <program without extension>.ini
};

// Cuts only the file name's own extension (a program without one keeps its whole name; dots in
// folder names are left alone) and appends ".dat" and ".ini".
ProgramPaths derivePaths(const std::string& programPath);

// The path of the running program: the executable itself, or `argv0` if the host cannot tell.
std::string runningProgramPath(const char* argv0);

}  // namespace r50::host

#pragma once

#include <iosfwd>
#include <string>

#include "host/ProgramPaths.h"
#include "kernel/StartMode.h"

namespace r50::desktop {

struct DesktopOptions {
  int scale = 1;
  bool scaleGiven = false;  // else the scale remembered beside the window position, or 1
  std::string skinFile;  // empty: the built-in artwork
  StartMode mode;
  host::ProgramPaths paths;
  std::string serialDevice;  // the data port: a serial device or "pty"; none when empty
};

// Without a display the window cannot open: what to tell the user instead. Empty when a display
// (or a Qt platform chosen by the user) is there to try.
std::string missingDisplayMessage();

// Runs the device in real time behind the faceplate window until the device powers off, then
// writes the window position. `argv0` is the program's name for the toolkit. Returns the exit
// status: 0, or 2 when the window cannot be shown (no display, an unusable skin). The device's
// threads are left running: the caller ends the process.
int runDesktop(const char* argv0, const DesktopOptions& options, std::ostream& errors);

}  // namespace r50::desktop

#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "host/ProgramPaths.h"
#include "host/headless/KeyScript.h"
#include "kernel/StartMode.h"

namespace r50::host {

struct HeadlessOptions {
  bool realtime = false;
  // How long the run lasts in device time. 0: as long as the script, or without one until the
  // device powers off.
  std::uint32_t runForMs = 0;
  StartMode mode;
  // The flash file to use; an empty flash path: a fresh erased flash in memory.
  ProgramPaths paths;
  std::optional<KeyScript> script;
  std::string screenshotFile;  // the LCD image at the end of the run; none when empty
  std::string wavFile;         // the sound of the run; none when empty
  // The script's expect lines write the screen as their expected image instead of checking it.
  bool updateExpected = false;
  std::string recordFile;      // the screen of the whole run as an animated GIF; none when empty
  std::string serialDevice;    // the data port: a serial device or "pty"; none when empty
  // The seed of a random key walk to play instead of a script (an emulated hour unless the run
  // is given a length).
  std::optional<std::uint64_t> randomKeysSeed;
};

// How long a random key walk lasts when the run is given no length.
inline constexpr std::uint32_t kDefaultWalkMs = 60 * 60 * 1000;

// What keeps the options from running as asked: a script step after the end of the run, or a
// screenshot, expected image being written or sound file into a folder that does not exist,
// onto a folder, a FIFO or the flash. Empty when they can run.
std::string checkHeadlessOptions(const HeadlessOptions& options);

// Runs the whole device without a window, in virtual time unless asked for real time, plays the
// script, and ends after the given device time, at the end of the script, or when the device
// powers off; then writes the final screenshot and reports what it did on `report`, and any file
// it could not write or screen that did not match on `errors`. With a random key walk, the walk
// takes the script's place and its figures are reported at the end. Returns the process's exit
// status: 0; 1 when a screenshot, an expected image or the sound file could not be written; 3
// when all went as asked but a screen did not match its expected image (or its check never
// came), or when the random key walk found a fault. The device's threads are left as they are:
// the caller ends the process.
int runHeadless(const HeadlessOptions& options, std::ostream& report, std::ostream& errors);

}  // namespace r50::host

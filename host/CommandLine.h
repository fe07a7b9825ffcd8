#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ProgramPaths.h"
#include "kernel/StartMode.h"

namespace r50::host {

// What the user asked for on the command line.
struct CommandLine {
  bool showHelp = false;
  bool showVersion = false;
  bool headless = false;
  bool realtime = false;
  std::uint32_t runForMs = 0;  // 0: as long as the script, or until the device powers off
  std::string scriptFile;      // headless: the key script to play; none when empty
  std::string screenshotFile;  // headless: the LCD image at the end of the run; none when empty
  bool updateExpected = false; // headless: the script's expect lines write their images
  int scale = 1;               // window: the faceplate's size factor, 1..4
  bool scaleGiven = false;     // window: --scale was given (it wins over the remembered scale)
  std::string skinFile;        // window: a faceplate picture to use instead of the built-in one
  std::string flashPath;       // empty: the flash file beside the program
  std::string wavFile;         // headless: the sound of the run; none when empty
  std::string recordFile;      // headless: the screen of the run as an animated GIF; none when empty
  std::string serialDevice;    // the data port: a serial device or "pty"; none when empty
  std::optional<std::uint64_t> randomKeysSeed;  // headless: the seed of a random key walk
  // Arguments that are not options: each holds one of the factory test words.
  std::vector<std::string> words;
};

struct CommandLineResult {
  std::optional<CommandLine> commandLine;
  std::string error;  // set when commandLine is empty
};

// Parses the arguments after the program name. Options taking a value accept it as the next
// argument or after '=' ("--run-for 2s", "--run-for=2s"). Each option may be given once;
// options that only a headless run or only the window uses are refused in the other. An
// argument that is neither an option nor holds a test word is refused: "run-for 2s" is a slip,
// not a request.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// Checks the files the command line names for reading (the skin); empty when they can be read,
// else what is wrong, naming the file.
std::string checkInputFiles(const CommandLine& line);

// A duration such as "30s", "1500ms" or "2min" (with `bareMilliseconds`, also "250"), or what is
// wrong with it: not a duration at all, or longer than the device's millisecond counter can run
// in one go (about 24 days).
struct DurationResult {
  std::optional<std::uint32_t> ms;
  std::string problem;  // "'x' is not a duration ..." or "'x' is out of range ..."
};
DurationResult readDuration(std::string_view text, bool bareMilliseconds = false);

// Parses a duration such as "30s" or "1500ms" into milliseconds.
std::optional<std::uint32_t> parseDuration(const std::string& text);

// True when a file name ends in `extension` (".png", say), in any case, after at least one other
// character.
bool hasExtension(std::string_view file, std::string_view extension);

// Looks for the factory test words in the given arguments, case-sensitively and anywhere inside
// an argument: "TEST" selects mode 1, "LCDTEST" mode 2, "TUNINGTEST" mode 3; the words are
// looked for in that order and the last one found wins. Any test mode silences the alarms.
StartMode selectStartMode(const std::vector<std::string>& words);

// The help text; `files` are the flash and window-position files this program uses when no
// --flash is given.
std::string usageText(const ProgramPaths& files);

}  // namespace r50::host

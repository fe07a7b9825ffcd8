#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kernel/StartMode.h"

namespace r50::host {

// What the user asked for on the command line.
struct CommandLine {
  bool showHelp = false;
  bool showVersion = false;
  bool headless = false;
  bool realtime = false;
  std::uint32_t runForMs = 0;  // 0: until the device powers off
  std::string flashPath;       // empty: the flash file beside the program
  // Arguments that are not options; the factory test words are looked for in these.
  std::vector<std::string> words;
};

struct CommandLineResult {
  std::optional<CommandLine> commandLine;
  std::string error;  // set when commandLine is empty
};

// Parses the arguments after the program name.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments);

// Parses a duration such as "30s" or "1500ms" into milliseconds.
std::optional<std::uint32_t> parseDuration(const std::string& text);

// Looks for the factory test words in the given arguments, case-sensitively and anywhere inside
// an argument: "TEST" selects mode 1, "LCDTEST" mode 2, "TUNINGTEST" mode 3; the words are
// looked for in that order and the last one found wins. Any test mode silences the alarms.
StartMode selectStartMode(const std::vector<std::string>& words);

std::string usageText();

}  // namespace r50::host

#include "host/CommandLine.h"

#include <charconv>
#include <limits>

namespace r50::host {

std::optional<std::uint32_t> parseDuration(const std::string& text) {
  std::uint64_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || rest == begin) return std::nullopt;
  const std::string unit(rest, end);
  std::uint64_t scale;
  if (unit == "ms") {
    scale = 1;
  } else if (unit == "s") {
    scale = 1000;
  } else if (unit == "min") {
    scale = 60'000;
  } else {
    return std::nullopt;
  }
  // The device's counter wraps after about 49.7 days; a run must stay well inside one turn.
  const std::uint64_t ms = value * scale;
  if (value > std::numeric_limits<std::uint32_t>::max() / scale ||
      ms > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(ms);
}

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&]() -> const std::string* {
      return i + 1 < arguments.size() ? &arguments[++i] : nullptr;
    };
    if (argument == "-h" || argument == "--help") {
      line.showHelp = true;
    } else if (argument == "--version") {
      line.showVersion = true;
    } else if (argument == "--headless") {
      line.headless = true;
    } else if (argument == "--realtime") {
      line.realtime = true;
    } else if (argument == "--run-for") {
      const std::string* text = value();
      if (text == nullptr) return {std::nullopt, "--run-for needs a duration, e.g. 30s or 1500ms"};
      std::optional<std::uint32_t> ms = parseDuration(*text);
      if (!ms || *ms == 0) {
        return {std::nullopt, "--run-for: '" + *text + "' is not a duration such as 30s or 1500ms"};
      }
      line.runForMs = *ms;
    } else if (argument == "--flash") {
      const std::string* path = value();
      if (path == nullptr || path->empty()) return {std::nullopt, "--flash needs the path of a flash file"};
      line.flashPath = *path;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return {std::nullopt, "unknown option '" + argument + "' (see --help)"};
    } else {
      line.words.push_back(argument);
    }
  }
  if (line.realtime && !line.headless) {
    return {std::nullopt, "--realtime applies to a headless run; add --headless"};
  }
  if (line.runForMs != 0 && !line.headless) {
    return {std::nullopt, "--run-for applies to a headless run; add --headless"};
  }
  return {line, {}};
}

StartMode selectStartMode(const std::vector<std::string>& words) {
  static constexpr struct {
    const char* word;
    std::uint8_t mode;
  } kTestWords[] = {{"TEST", 1}, {"LCDTEST", 2}, {"TUNINGTEST", 3}};

  StartMode mode;
  for (const auto& testWord : kTestWords) {
    for (const std::string& word : words) {
      if (word.find(testWord.word) != std::string::npos) {
        mode.testMode = testWord.mode;
        mode.alarmsEnabled = false;
        break;
      }
    }
  }
  return mode;
}

std::string usageText() {
  return R"(Usage: r50emu [TEST | LCDTEST | TUNINGTEST] [options]

Emulates the R-50 handheld sonar unit: its firmware runs on this PC with a synthetic sonar
picture. The words TEST, LCDTEST and TUNINGTEST select the unit's factory test modes
(matched anywhere inside an argument, upper case only; the last of them found wins).

Options:
  --headless             run without a window, in virtual time (as fast as the host allows)
  --realtime             run a headless device in wall-clock time instead
  --run-for DURATION     how long a headless run lasts in device time, e.g. 30s, 1500ms, 2min;
                         without it the run lasts until the device powers off
  --flash FILE           keep the unit's settings (its 32 KB flash memory) in FILE instead of
                         the .dat file beside the program; a missing file is created
  -h, --help             show this help and exit
  --version              show the version and exit
)";
}

}  // namespace r50::host

#include "host/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "host/PrintableText.h"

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

namespace {

bool endsWithPng(const std::string& file) {
  if (file.size() <= 4) return false;
  std::string extension = file.substr(file.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

CommandLineResult failure(std::string error) { return {std::nullopt, std::move(error)}; }

// A piece of an argument quoted for a message, with bytes that could garble the terminal escaped.
std::string quoted(std::string_view text) { return quotedText(text); }

}  // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    if (option.size() < 2 || option[0] != '-') {
      line.words.push_back(option);
      continue;
    }
    // "--name=value" carries its value inside the argument.
    std::optional<std::string> inlineValue;
    const std::size_t equals = option.find('=');
    if (option.starts_with("--") && equals != std::string::npos) {
      inlineValue = option.substr(equals + 1);
      option.resize(equals);
    }
    // Every option, and for those that take a value what the value is.
    static constexpr struct {
      const char* option;
      const char* value;
    } kOptions[] = {{"-h", nullptr},
                    {"--help", nullptr},
                    {"--version", nullptr},
                    {"--headless", nullptr},
                    {"--realtime", nullptr},
                    {"--run-for", "a duration, e.g. 30s or 1500ms"},
                    {"--script", "a script file"},
                    {"--screenshot", "a file name ending in .png"},
                    {"--scale", "a factor from 1 to 4"},
                    {"--skin", "a faceplate picture, FILE.png"},
                    {"--flash", "the path of a flash file"},
                    {"--wav", "a file name for the sound"},
                    {"--random-keys", "a seed, a whole number"}};
    const auto* known = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [&](const auto& o) { return option == o.option; });
    if (known == std::end(kOptions)) return failure("unknown option " + quoted(option) + " (see --help)");
    if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
      return failure(option + " is given twice");
    }
    seen.push_back(option);
    if (inlineValue && known->value == nullptr) return failure(option + " takes no value");
    std::string value;
    if (known->value != nullptr) {
      // A missing value never swallows the next option.
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
        value = arguments[++i];
      }
      if (value.empty()) return failure(option + " needs " + known->value);
    }

    if (option == "-h" || option == "--help") {
      line.showHelp = true;
    } else if (option == "--version") {
      line.showVersion = true;
    } else if (option == "--headless") {
      line.headless = true;
    } else if (option == "--realtime") {
      line.realtime = true;
    } else if (option == "--run-for") {
      std::optional<std::uint32_t> ms = parseDuration(value);
      if (!ms || *ms == 0) {
        return failure("--run-for: " + quoted(value) + " is not a duration such as 30s or 1500ms");
      }
      line.runForMs = *ms;
    } else if (option == "--script") {
      line.scriptFile = value;
    } else if (option == "--screenshot") {
      if (!endsWithPng(value)) return failure("--screenshot: " + quoted(value) + " must end in .png");
      line.screenshotFile = value;
    } else if (option == "--scale") {
      if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
        return failure("--scale: " + quoted(value) + " is not a factor from 1 to 4");
      }
      line.scale = value[0] - '0';
    } else if (option == "--skin") {
      line.skinFile = value;
    } else if (option == "--flash") {
      line.flashPath = value;
    } else if (option == "--wav") {
      line.wavFile = value;
    } else if (option == "--random-keys") {
      std::uint64_t seed = 0;
      const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (error != std::errc() || rest != value.data() + value.size()) {
        return failure("--random-keys: " + quoted(value) + " is not a seed (a whole number)");
      }
      line.randomKeysSeed = seed;
    }
  }
  if (line.showHelp || line.showVersion) return {line, {}};

  // Options that belong to one way of running only.
  const struct {
    bool given;
    const char* option;
  } headlessOnly[] = {{line.realtime, "--realtime"},
                      {line.runForMs != 0, "--run-for"},
                      {!line.scriptFile.empty(), "--script"},
                      {!line.screenshotFile.empty(), "--screenshot"},
                      {!line.wavFile.empty(), "--wav"},
                      {line.randomKeysSeed.has_value(), "--random-keys"}},
    windowOnly[] = {{std::find(seen.begin(), seen.end(), "--scale") != seen.end(), "--scale"},
                    {!line.skinFile.empty(), "--skin"}};
  for (const auto& o : headlessOnly) {
    if (o.given && !line.headless) {
      return failure(std::string(o.option) + " applies to a headless run; add --headless");
    }
  }
  for (const auto& o : windowOnly) {
    if (o.given && line.headless) {
      return failure(std::string(o.option) + " applies to the window, not to a headless run");
    }
  }
  if (line.randomKeysSeed && !line.scriptFile.empty()) {
    return failure("--random-keys and --script both give the keys; use one of them");
  }
  return {line, {}};
}

std::string checkInputFiles(const CommandLine& line) {
  if (line.skinFile.empty()) return {};
  const std::string problem = "cannot read skin " + printableText(line.skinFile) + ": ";
  // Opened without waiting: a pipe in place of the picture must not stop the program here.
  const int file = ::open(line.skinFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return problem + std::strerror(errno);
  struct stat status {};
  const bool known = ::fstat(file, &status) == 0;
  const int error = errno;
  ::close(file);
  if (!known) return problem + std::strerror(error);
  if (S_ISDIR(status.st_mode)) return problem + "it is a folder, not a picture file";
  if (!S_ISREG(status.st_mode)) {
    return problem + "it is not a regular file (a pipe, socket or device), not a picture file";
  }
  return {};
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
                         without it the run lasts as long as its script, or without a script
                         until the device powers off
  --script FILE          play a key script in a headless run (lines below)
  --screenshot FILE.png  write the LCD image (320 x 320) at the end of a headless run
  --wav FILE             record the sound of a headless run as a WAV file (8 kHz, 8-bit mono):
                         what was heard, silence in between, as long as the run
  --scale N              show the window N times its size, N from 1 to 4
  --skin FILE.png        use this faceplate picture for the window; its background must be
                         the colour 0xFF00FF
  --flash FILE           keep the unit's settings (its 32 KB flash memory) in FILE instead of
                         the .dat file beside the program; a missing file is created. A
                         headless run without it starts from a fresh flash in memory and
                         keeps nothing
  --random-keys SEED     instead of a script, press a random walk of taps, holds and chords
                         made from SEED (a whole number) and check the unit as it goes: no
                         crash, no key left down, every overlay closes with EXIT, and the
                         device heap back at its first figure after CloseAllWindows, checked
                         every emulated minute. The same seed repeats exactly. Lasts an
                         emulated hour unless --run-for says otherwise; the figures are
                         printed at the end
  -h, --help             show this help and exit
  --version              show the version and exit
An option's value may also follow an '=' sign: --run-for=2s.

Script lines (one per line; blank lines and lines starting with # are skipped):
  wait DURATION          the next line acts that much later (500ms, 2s; a bare number is ms)
  press KEY              the key goes down
  release KEY            the key comes up
  tap KEY [DURATION]     down, and up again after DURATION (100ms if not given)
  hold KEY DURATION      down, and up again after DURATION
  screenshot FILE.png    write the LCD image as it is at that moment
KEY is one of UP DOWN LEFT RIGHT MENU EXIT ENT PAGES ZOUT ZIN PWR WPT. Keys arrive at exact
device times. A script with a bad line is refused with the line's number and nothing runs.

Exit status: 0 on success, 1 when a screenshot or the sound file could not be written, 2 on
bad usage or a bad script, 3 when the random key walk found a fault (the message names the
seed, the device time and the figures).
)";
}

}  // namespace r50::host

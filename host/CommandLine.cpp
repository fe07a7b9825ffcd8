/*
 * Turns the emulator's argument list into a CommandLine, checks the skin file, picks the unit's
 * start mode from the bare words, and builds the help text. The kOptions table drives all of this:
 * parseCommandLine looks each option up there, lets the row's apply function check and store the
 * value, and keeps the rows it saw. Once every argument is read, it checks the bare words, whether
 * each option fits a headless or a window run, and the rules that tie options together.
 * selectStartMode then reads the words parseCommandLine kept, and usageText lays out the same
 * table as help.
 */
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

namespace {

// A run stays inside one turn of the device's millisecond counter, which wraps after about 49.7
// days and is compared as a signed difference.
constexpr std::uint64_t kMaxRunMs = std::numeric_limits<std::int32_t>::max();

std::string quoted(std::string_view text) { return quotedText(text); }

}  // namespace

// Reads leading decimal digits and then a unit from the rest of the text: "2min" gives 2 × 60'000
// = 120'000 ms, and "1500" gives 1500 ms only when bareMilliseconds is set, otherwise it is not a
// duration.
DurationResult readDuration(std::string_view text, bool bareMilliseconds) {
  const std::string notDuration = quoted(text) + " is not a duration such as 30s or 1500ms";
  std::uint64_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(begin, end, value);
  // from_chars accepts no sign or space for an unsigned value, so "-5s" or " 5s" stop here with no
  // digits read.
  if (rest == begin) return {std::nullopt, notDuration};
  const std::string_view unit(rest, static_cast<std::size_t>(end - rest));
  std::uint64_t scale;
  // Units match exactly and in lower case, so "5S" or "5 s" are refused.
  if (unit == "ms" || (unit.empty() && bareMilliseconds)) {
    scale = 1;
  } else if (unit == "s") {
    scale = 1000;
  } else if (unit == "min") {
    scale = 60'000;
  } else {
    return {std::nullopt, notDuration};
  }
  // On overflow from_chars still moves past all the digits, so the unit has already been checked.
  // Dividing the limit by the scale avoids overflow in value * scale: 2147483s passes and 2147484s
  // is refused, because kMaxRunMs / 1000 is 2147483.
  if (error == std::errc::result_out_of_range || value > kMaxRunMs / scale) {
    return {std::nullopt, quoted(text) + " is out of range: the device's clock counts at most " +
                              std::to_string(kMaxRunMs / 1000) + "s (about 24 days) in one run"};
  }
  if (error != std::errc()) return {std::nullopt, notDuration};
  // value * scale is at most kMaxRunMs, so it fits in 32 bits.
  return {static_cast<std::uint32_t>(value * scale), {}};
}

std::optional<std::uint32_t> parseDuration(const std::string& text) { return readDuration(text).ms; }

// Compares the end of the name without regard to case, so "A.PNG" matches ".png". The name must be
// longer than the extension, so ".png" on its own is refused.
bool hasExtension(std::string_view file, std::string_view extension) {
  if (file.size() <= extension.size()) return false;
  const std::string_view end = file.substr(file.size() - extension.size());
  return std::equal(end.begin(), end.end(), extension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

namespace {

CommandLineResult failure(std::string error) { return {std::nullopt, std::move(error)}; }

// Which way of running an option belongs to.
enum class Applies { Always, Headless, Window };

// One option: its names, its value, where it applies, what it does to the command line, and its
// lines of help. Every option lives here and nowhere else; the help is built from this table.
struct OptionRow {
  const char* name;
  // Looked up like the name by findOption; usageText prints it before the name.
  const char* alias;      // a short form, or nullptr
  const char* valueName;  // the value's name in the help ("DURATION"); nullptr: takes no value
  // Completes the "needs ..." message when the value is missing or empty.
  const char* valueIs;    // what the value is, for "needs ..." messages
  // Checked only after every argument is read, so --headless may come before or after the options
  // that need it.
  Applies applies;
  // Stores the option; returns what is wrong with its value, or nothing.
  std::string (*apply)(CommandLine& line, const std::string& value);
  const char* help;  // lines separated by '\n'
};

// Rows are listed in the order the help shows them. Each apply function returns an empty string on
// success.
const OptionRow kOptions[] = {
    {"--headless", nullptr, nullptr, nullptr, Applies::Always,
     [](CommandLine& l, const std::string&) { return l.headless = true, std::string(); },
     "run without a window, in virtual time (as fast as the host allows)"},
    {"--realtime", nullptr, nullptr, nullptr, Applies::Headless,
     [](CommandLine& l, const std::string&) { return l.realtime = true, std::string(); },
     "run a headless device in wall-clock time instead"},
    {"--run-for", nullptr, "DURATION", "a duration, e.g. 30s or 1500ms", Applies::Headless,
     [](CommandLine& l, const std::string& v) {
       const DurationResult d = readDuration(v);
       if (!d.ms) return "--run-for: " + d.problem;
       // "0s" and "0ms" parse as valid durations, so a zero length is refused here on its own.
       if (*d.ms == 0) return "--run-for: " + quoted(v) + " is too short: a run lasts at least 1ms";
       l.runForMs = *d.ms;
       return std::string();
     },
     "how long a headless run lasts in device time, e.g. 30s, 1500ms, 2min;\n"
     "without it the run lasts as long as its script, or without a script\n"
     "until the device powers off (hold PWR, or send SIGTERM or SIGINT)"},
    {"--script", nullptr, "FILE", "a script file", Applies::Headless,
     [](CommandLine& l, const std::string& v) { return l.scriptFile = v, std::string(); },
     "play a key script in a headless run (lines below)"},
    {"--screenshot", nullptr, "FILE.png", "a file name ending in .png", Applies::Headless,
     [](CommandLine& l, const std::string& v) {
       // Only the name is checked here; the file is written at the end of the run.
       if (!hasExtension(v, ".png")) return "--screenshot: " + quoted(v) + " must end in .png";
       l.screenshotFile = v;
       return std::string();
     },
     "write the LCD image (320 x 320) at the end of a headless run"},
    {"--update-expected", nullptr, nullptr, nullptr, Applies::Headless,
     [](CommandLine& l, const std::string&) { return l.updateExpected = true, std::string(); },
     "the script's expect lines write the screen as their expected image\n"
     "instead of checking it"},
    {"--wav", nullptr, "FILE", "a file name for the sound", Applies::Headless,
     [](CommandLine& l, const std::string& v) { return l.wavFile = v, std::string(); },
     "record the sound of a headless run as a WAV file (8 kHz, 8-bit mono):\n"
     "what was heard, silence in between, as long as the run"},
    {"--record", nullptr, "FILE.gif", "a file name ending in .gif", Applies::Headless,
     [](CommandLine& l, const std::string& v) {
       if (!hasExtension(v, ".gif")) return "--record: " + quoted(v) + " must end in .gif";
       l.recordFile = v;
       return std::string();
     },
     "record the screen of a headless run as an animated GIF: one frame\n"
     "per screen the unit shows, for as long as it showed it"},
    {"--random-keys", nullptr, "SEED", "a seed, a whole number", Applies::Headless,
     [](CommandLine& l, const std::string& v) {
       std::uint64_t seed = 0;
       const auto [rest, error] = std::from_chars(v.data(), v.data() + v.size(), seed);
       // The whole value must be digits: "12x" leaves rest short of the end, and "-1" reads no
       // digits, so both are refused.
       if (error != std::errc() || rest != v.data() + v.size()) {
         return "--random-keys: " + quoted(v) + " is not a seed (a whole number)";
       }
       l.randomKeysSeed = seed;
       return std::string();
     },
     "instead of a script, press a random walk of taps, holds and chords\n"
     "made from SEED (a whole number) and check the unit as it goes: no\n"
     "crash, no key left down, every overlay closes with EXIT, and the\n"
     "device heap back at its first figure after CloseAllWindows, checked\n"
     "every emulated minute. The same seed repeats exactly. Lasts an\n"
     "emulated hour unless --run-for says otherwise; the figures are\n"
     "printed at the end"},
    {"--scale", nullptr, "N", "a factor from 1 to 4", Applies::Window,
     [](CommandLine& l, const std::string& v) {
       // Exactly one character from '1' to '4', so "04" and "2.0" are refused.
       if (v.size() != 1 || v[0] < '1' || v[0] > '4') return "--scale: " + quoted(v) + " is not a factor from 1 to 4";
       l.scale = v[0] - '0';
       l.scaleGiven = true;
       return std::string();
     },
     "show the window N times its size, N from 1 to 4"},
    {"--skin", nullptr, "FILE.png", "a faceplate picture, FILE.png", Applies::Window,
     [](CommandLine& l, const std::string& v) { return l.skinFile = v, std::string(); },
     "use this faceplate picture for the window; its background must be\n"
     "the colour 0xFF00FF"},
    {"--flash", nullptr, "FILE", "the path of a flash file", Applies::Always,
     [](CommandLine& l, const std::string& v) { return l.flashPath = v, std::string(); },
     "keep the unit's settings (its 32 KB flash memory) in FILE instead of\n"
     "the program's own flash file (below); a missing file is created. A\n"
     "headless run without it starts from a fresh flash in memory and\n"
     "keeps nothing"},
    {"--serial", nullptr, "DEVICE|pty", "a serial device, or pty for a new pseudo-terminal", Applies::Always,
     [](CommandLine& l, const std::string& v) { return l.serialDevice = v, std::string(); },
     "the unit's data port: a serial device such as /dev/ttyUSB0, opened\n"
     "raw at 115200 baud, or pty for a new pseudo-terminal whose name is\n"
     "printed at start; without it the unit has no data port"},
    {"--help", "-h", nullptr, nullptr, Applies::Always,
     [](CommandLine& l, const std::string&) { return l.showHelp = true, std::string(); },
     "show this help and exit"},
    {"--version", nullptr, nullptr, nullptr, Applies::Always,
     [](CommandLine& l, const std::string&) { return l.showVersion = true, std::string(); },
     "show the version and exit"},
};

// Exact, case-sensitive match on the name or the short form; nullptr for anything not in the
// table.
const OptionRow* findOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (name == row.name || (row.alias != nullptr && name == row.alias)) return &row;
  }
  return nullptr;
}

// The test words and the start modes they select. A word is looked for inside each argument, and
// a later row wins, so LCDTEST is not taken for TEST.
struct TestWord {
  const char* word;
  std::uint8_t mode;
};
// selectStartMode walks these rows in order and lets each match overwrite the last. "LCDTEST"
// first matches TEST and then LCDTEST, so it ends as LcdTest.
constexpr TestWord kTestWords[] = {
    {"TEST", StartMode::FactoryTest},
    {"LCDTEST", StartMode::LcdTest},
    {"TUNINGTEST", StartMode::TuningTest},
};

// What is wrong with an argument that is not an option, or nothing when it holds a test word.
std::string checkWord(const std::string& word) {
  std::string upper = word;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Any argument that contains TEST in upper case, such as "xTESTy", is accepted as a test word.
  if (word.find("TEST") != std::string::npos) return {};
  if (upper.find("TEST") != std::string::npos) {
    return "unexpected argument " + quoted(word) + ": the test words TEST, LCDTEST and TUNINGTEST are upper case";
  }
  std::string error = "unexpected argument " + quoted(word);
  // A bare word that is an option name without its dashes, such as "headless", gets a hint to use
  // --headless.
  if (findOption("--" + word) != nullptr) return error + " (did you mean --" + printableText(word) + "?)";
  return error + ": options start with --, and the only other words are TEST, LCDTEST and TUNINGTEST (see --help)";
}

}  // namespace

// An argument that does not start with '-', or the single "-", is kept in line.words. Everything
// else must be an option in the table. The first problem found ends the parse with its message.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<const OptionRow*> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    if (option.size() < 2 || option[0] != '-') {
      line.words.push_back(option);
      continue;
    }
    // "--name=value" carries its value inside the argument.
    std::optional<std::string> inlineValue;
    const std::size_t equals = option.find('=');
    // Only "--" options carry an inline value, so "-h=x" is looked up whole and reported as an
    // unknown option.
    if (option.starts_with("--") && equals != std::string::npos) {
      inlineValue = option.substr(equals + 1);
      option.resize(equals);
    }
    const OptionRow* row = findOption(option);
    if (row == nullptr) return failure("unknown option " + quoted(option) + " (see --help)");
    // Duplicates are found by table row, so "-h --help" counts as given twice. The message names
    // the option as it was typed.
    if (std::find(given.begin(), given.end(), row) != given.end()) return failure(option + " is given twice");
    given.push_back(row);
    if (inlineValue && row->valueName == nullptr) return failure(option + " takes no value");
    std::string value;
    if (row->valueName != nullptr) {
      // A missing value never swallows the next option.
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
        value = arguments[++i];
      }
      // An empty value counts as missing, whether it came from "--run-for=", from an empty
      // argument, or from no next argument.
      if (value.empty()) return failure(option + " needs " + row->valueIs);
    }
    if (std::string error = row->apply(line, value); !error.empty()) return failure(std::move(error));
  }
  // Help and version return before the word and mode checks, so "--help --scale 2 --headless"
  // still shows the help.
  if (line.showHelp || line.showVersion) return {line, {}};

  for (const std::string& word : line.words) {
    if (std::string error = checkWord(word); !error.empty()) return failure(std::move(error));
  }
  // Options that belong to one way of running only.
  for (const OptionRow* row : given) {
    if (row->applies == Applies::Headless && !line.headless) {
      return failure(std::string(row->name) + " applies to a headless run; add --headless");
    }
    if (row->applies == Applies::Window && line.headless) {
      return failure(std::string(row->name) + " applies to the window, not to a headless run");
    }
  }
  if (line.updateExpected && line.scriptFile.empty()) {
    return failure("--update-expected writes the expected images of a script's expect lines; add --script FILE");
  }
  // The seed is checked here as a truth value together with the script.
  if (line.randomKeysSeed && !line.scriptFile.empty()) {
    return failure("--random-keys and --script both give the keys; use one of them");
  }
  return {line, {}};
}

// Returns an empty string when no skin was given or the file looks readable. Otherwise it returns
// a message naming the file and the reason.
std::string checkInputFiles(const CommandLine& line) {
  if (line.skinFile.empty()) return {};
  const std::string problem = "cannot read skin " + printableText(line.skinFile) + ": ";
  // Opened without waiting: a pipe in place of the picture must not stop the program here.
  const int file = ::open(line.skinFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return problem + std::strerror(errno);
  struct stat status {};
  // errno is saved before close, which may change it, so the message reports the fstat failure.
  const bool known = ::fstat(file, &status) == 0;
  const int error = errno;
  ::close(file);
  if (!known) return problem + std::strerror(error);
  // A folder opens without error in read-only mode, so it is only found by its stat type.
  if (S_ISDIR(status.st_mode)) return problem + "it is a folder, not a picture file";
  if (!S_ISREG(status.st_mode)) {
    return problem + "it is not a regular file (a pipe, socket or device), not a picture file";
  }
  return {};
}

// Starts from a default StartMode. Any test word found sets its mode and turns alarms off.
StartMode selectStartMode(const std::vector<std::string>& words) {
  StartMode mode;
  for (const TestWord& testWord : kTestWords) {
    for (const std::string& word : words) {
      // find is case-sensitive, and break stops at the first word that holds this test word. The
      // outer loop still goes on to the later rows.
      if (word.find(testWord.word) != std::string::npos) {
        mode.testMode = testWord.mode;
        mode.alarmsEnabled = false;
        break;
      }
    }
  }
  return mode;
}

std::string usageText(const ProgramPaths& files) {
  std::string text = R"(Usage: r50emu [TEST | LCDTEST | TUNINGTEST] [options]

Emulates the R-50 handheld sonar unit: its firmware runs on this PC with a synthetic sonar
picture. The words TEST, LCDTEST and TUNINGTEST select the unit's factory test modes
(matched anywhere inside an argument, upper case only; the last of them found wins). Any
other argument that is not an option is refused.

Options:
)";
  // Option names are padded to this column. A name that reaches it gets one space after it
  // instead, so the help text never runs into the name.
  constexpr std::size_t kHelpColumn = 25;
  for (const OptionRow& row : kOptions) {
    std::string names = "  ";
    if (row.alias != nullptr) (names += row.alias) += ", ";
    names += row.name;
    if (row.valueName != nullptr) (names += ' ') += row.valueName;
    // Example: "  --run-for DURATION" is 20 characters and is padded to 25, so its help starts in
    // the same column as the lines below it.
    names.resize(std::max(kHelpColumn, names.size() + 1), ' ');
    std::string_view help = row.help;
    // Each '\n' in a row's help starts a new line indented to kHelpColumn. The last piece has no
    // '\n', so find returns npos and help becomes empty, which ends the loop.
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t end = help.find('\n');
      text += first ? names : std::string(kHelpColumn, ' ');
      (text += help.substr(0, end)) += '\n';
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  text += R"(An option's value may also follow an '=' sign: --run-for=2s.

Script lines (one per line; blank lines, lines starting with # and the rest of a line from
a # that starts a word are skipped):
  wait DURATION          the next line acts that much later (500ms, 2s; a bare number is ms)
  press KEY              the key goes down
  release KEY            the key comes up
  tap KEY [DURATION]     down, and up again after DURATION (100ms if not given)
  hold KEY DURATION      down, and up again after DURATION
  screenshot FILE.png    write the LCD image as it is at that moment
  expect FILE.png        check the LCD against a stored 320 x 320 image: a mismatch is
                         reported with its line, the run goes on and ends with status 3,
                         and FILE.actual.png and FILE.diff.png (differing pixels in red
                         on the gray screen) are written beside FILE.png
KEY is one of UP DOWN LEFT RIGHT MENU EXIT ENT PAGES ZOUT ZIN PWR WPT. Keys arrive at exact
device times. File names in a script are taken from the script's own folder unless they
start with /. A script with a bad line is refused with the line's number and nothing runs;
a key still down at the script's end is warned of.

Files: without --flash the window keeps the unit's settings in
  )";
  // The stored paths pass through printableText before they go into the help text.
  text += printableText(files.flash);
  text += "\nand its position on the screen in\n  ";
  text += printableText(files.windowPosition);
  // Which sentence ends the paragraph depends on whether the paths are in the user's own folders
  // or beside the program.
  text += files.inUserFolders ? "\n(in your own folders: the program's folder is not for writing).\n"
                              : "\n(beside the program).\n";
  text += R"(
Exit status: 0 on success, 1 when a screenshot, an expected image or the sound file could
not be written, 2 on bad usage or a bad script, 3 when the run went as asked but a screen
did not match its expected image.
)";
  return text;
}

}  // namespace r50::host

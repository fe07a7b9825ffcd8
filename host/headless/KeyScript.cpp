/*
 * Turns the text of a key script into a timeline of timed steps. parseKeyScript cuts the text into
 * lines and hands each one to a ScriptReader. The reader keeps a time cursor and the down state of
 * every key, checks each command against that state, and appends steps at the cursor. take() then
 * fixes the script's length and adds warnings for keys still down. loadKeyScript reads a file of
 * at most 1 MB, parses it, puts the file's printable name before every error and warning, and
 * resolves relative image names against the script's folder.
 */
#include "host/headless/KeyScript.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "host/CommandLine.h"
#include "host/PrintableText.h"

namespace r50::host {

namespace {

struct KeyNameRow {
  const char* name;
  KeyCode key;
};
// This table serves both name lookups and the key list in messages, and take() walks it for its
// warnings, so warnings come in table order, not press order.
constexpr std::array<KeyNameRow, 12> kKeyNames = {{
    {"UP", KeyUp},
    {"DOWN", KeyDown},
    {"LEFT", KeyLeft},
    {"RIGHT", KeyRight},
    {"MENU", KeyMenu},
    {"EXIT", KeyExit},
    {"ENT", KeyEnter},
    {"PAGES", KeyPages},
    {"ZOUT", KeyZoomOut},
    {"ZIN", KeyZoomIn},
    {"PWR", KeyPower},
    {"WPT", KeyWaypoint},
}};

// A script's runs stay inside what the device's millisecond counter can count in one go.
constexpr std::uint64_t kMaxScriptMs = std::numeric_limits<std::int32_t>::max();

// Each byte is cast to unsigned char before toupper, which is undefined for negative values other
// than EOF; "zin" matches "ZIN".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A newline is not blank here because parseKeyScript has already split at '\n'; a CRLF line's
// trailing '\r' counts as blank, so trim removes it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > begin) words.push_back(text.substr(begin, i - begin));
  }
  return words;
}

// Quotes a piece of the script for a message as the command line's messages do: bytes that
// would garble a terminal escaped as \xNN, a long piece cut.
std::string quoted(std::string_view text) {
  constexpr std::size_t kMaxShown = 40;
  return quotedText(text, kMaxShown);
}

// "250" (milliseconds) or a duration with its unit, as on the command line.
DurationResult scriptDuration(std::string_view text) { return readDuration(text, /*bareMilliseconds=*/true); }

// The line without its comment: from a '#' at the start of a word to the end.
std::string_view withoutComment(std::string_view line) {
  // A '#' counts only at the start of the line or after a blank, so "shot#1.png" keeps its '#'
  // while "tap UP # note" becomes "tap UP".
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return trim(line.substr(0, i));
  }
  return line;
}

// Builds the timeline line by line, checking each line against the keys' state.
class ScriptReader {
 public:
  // Empty when the line is good, else what is wrong with it.
  std::string readLine(std::string_view line, int number) {
    // A line that is empty after trimming and dropping its comment gives no error and leaves line_
    // and the cursor unchanged; words is never empty below.
    line = withoutComment(trim(line));
    if (line.empty()) return {};
    const std::vector<std::string_view> words = splitWords(line);
    const std::string_view command = words[0];
    line_ = number;

    for (const auto& [word, kind] : {std::pair{"screenshot", ScriptStep::Kind::Screenshot},
                                     std::pair{"expect", ScriptStep::Kind::Expect}}) {
      if (!equalsIgnoringCase(command, word)) continue;
      const std::string name = kind == ScriptStep::Kind::Screenshot ? "screenshot" : "expected image";
      // The file name is the rest of the line, so that it may hold spaces.
      const std::string_view file = trim(line.substr(command.size()));
      if (file.empty()) return std::string(word) + " needs a file name ending in .png";
      if (!hasExtension(file, ".png")) return name + " file " + quoted(file) + " must end in .png";
      for (unsigned char c : file) {
        if (c < 0x20 || c == 0x7F) {
          return name + " file " + quoted(file) + " has a control character in its name";
        }
      }
      // The step takes the current cursor and does not move it, so a screenshot right after "tap"
      // shows the screen after the release.
      script_.steps.push_back({cursor_, kind, KeyUp, std::string(file), number});
      return {};
    }
    if (equalsIgnoringCase(command, "wait")) {
      // Exactly two words are accepted, so "wait 1 s" is rejected; the unit has to be part of the
      // same word.
      if (words.size() != 2) return "wait needs one duration, e.g. wait 500ms";
      const DurationResult ms = scriptDuration(words[1]);
      if (!ms.ms) return ms.problem;
      return advance(*ms.ms);
    }

    struct KeyCommand {
      const char* name;
      bool pressRelease;  // a press now and a release after the duration
      bool durationAllowed, durationNeeded;
    };
    // Only tap and hold take a duration. "tap ENT" gives a press at the cursor, then 100 ms, then
    // a release; "hold UP 1s" gives a press, 1000 ms, then a release.
    static constexpr KeyCommand kKeyCommands[] = {
        {"press", false, false, false},
        {"release", false, false, false},
        {"tap", true, true, false},
        {"hold", true, true, true},
    };
    const KeyCommand* keyCommand = nullptr;
    // There is no break; the names differ, so at most one entry matches.
    for (const KeyCommand& c : kKeyCommands) {
      if (equalsIgnoringCase(command, c.name)) keyCommand = &c;
    }
    if (keyCommand == nullptr) {
      return "unknown command " + quoted(command) +
             " (commands: wait, press, release, tap, hold, screenshot, expect)";
    }
    const std::string name = keyCommand->name;
    const std::size_t most = keyCommand->durationAllowed ? 3 : 2;
    if (words.size() < 2) return name + " needs a key: " + keyList();
    // For example, "press UP 1s" has 3 words where at most 2 are allowed, and gives: unexpected
    // "1s" after press.
    if (words.size() > most) return "unexpected " + quoted(words[most]) + " after " + name;
    std::optional<KeyCode> key = keyFromName(words[1]);
    if (!key) return "unknown key " + quoted(words[1]) + " (keys: " + keyList() + ")";
    std::uint32_t ms = kDefaultTapMs;
    if (words.size() == 3) {
      const DurationResult given = scriptDuration(words[2]);
      if (!given.ms) return given.problem;
      ms = *given.ms;
    } else if (keyCommand->durationNeeded) {
      return name + " needs a duration, e.g. " + name + " " + keyName(*key) + " 1s";
    }

    // A release only checks the key's state and adds a step, so its parsed duration is never used.
    if (name == "release") return release(*key);
    if (std::string error = press(*key); !error.empty()) return error;
    if (!keyCommand->pressRelease) return {};
    // If advance fails, the key stays marked down, but the error rejects the whole script.
    if (std::string error = advance(ms); !error.empty()) return error;
    return release(*key);
  }

  KeyScript take() {
    // The length is the cursor after the last line, so trailing waits extend the run.
    script_.lengthMs = cursor_;
    for (const KeyNameRow& row : kKeyNames) {
      if (isDown(row.key)) {
        script_.warnings.push_back("line " + std::to_string(pressedOn_[static_cast<std::size_t>(row.key)]) + ": " +
                                   row.name + " is still down at the end of the script");
      }
    }
    return std::move(script_);
  }

 private:
  static std::string keyList() {
    std::string list;
    for (const KeyNameRow& row : kKeyNames) (list += list.empty() ? "" : " ") += row.name;
    return list;
  }

  // The sum is taken in 64 bits so it cannot wrap; the limit is INT32_MAX ms, about 24.8 days.
  std::string advance(std::uint32_t ms) {
    if (std::uint64_t{cursor_} + ms > kMaxScriptMs) {
      return "the script would run longer than the device's clock can count (about 24 days)";
    }
    cursor_ += ms;
    return {};
  }

  std::string press(KeyCode key) {
    bool& down = isDown(key);
    if (down) return std::string(keyName(key)) + " is already down (release it first)";
    down = true;
    pressedOn_[static_cast<std::size_t>(key)] = line_;
    script_.steps.push_back({cursor_, ScriptStep::Kind::Press, key, {}, line_});
    return {};
  }

  std::string release(KeyCode key) {
    bool& down = isDown(key);
    if (!down) return std::string(keyName(key)) + " is not down (press it first)";
    down = false;
    script_.steps.push_back({cursor_, ScriptStep::Kind::Release, key, {}, line_});
    return {};
  }

  // down_ and pressedOn_ are indexed by the key's numeric value.
  bool& isDown(KeyCode key) { return down_[static_cast<std::size_t>(key)]; }

  KeyScript script_;
  std::uint32_t cursor_ = 0;  // never past kMaxScriptMs
  int line_ = 0;
  std::array<bool, 16> down_{};
  std::array<int, 16> pressedOn_{};  // the line each key went down on
};

}  // namespace

std::optional<KeyCode> keyFromName(std::string_view name) {
  for (const KeyNameRow& row : kKeyNames) {
    if (equalsIgnoringCase(name, row.name)) return row.key;
  }
  return std::nullopt;
}

const char* keyName(KeyCode key) {
  for (const KeyNameRow& row : kKeyNames) {
    if (row.key == key) return row.name;
  }
  return "?";
}

KeyScriptResult parseKeyScript(std::string_view text) {
  // Editors on some systems begin a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ScriptReader reader;
  int number = 0;
  while (!text.empty() || number == 0) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A NUL byte rejects the script before the line is parsed.
    if (line.find('\0') != std::string_view::npos) {
      return {std::nullopt, "line " + std::to_string(number) + ": not a text line"};
    }
    if (std::string error = reader.readLine(line, number); !error.empty()) {
      return {std::nullopt, "line " + std::to_string(number) + ": " + error};
    }
  }
  return {reader.take(), {}};
}

KeyScriptResult loadKeyScript(const std::string& path) {
  // Far more than any script needs; a larger file is not a script.
  constexpr std::size_t kMaxBytes = 1 << 20;
  // The unique_ptr closes the file on every return path below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  const std::string shown = printableText(path);
  if (!file) return {std::nullopt, "cannot read script " + shown + ": " + std::strerror(errno)};
  std::string text;
  char buffer[4096];
  // The size check runs after each block, so reading stops at the first block that pushes past 1
  // MiB; a short read ends the loop at end of file or on an error, and ferror tells the two apart.
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    if (text.size() > kMaxBytes) {
      return {std::nullopt, "script " + shown + " is larger than 1 MB; it is not a key script"};
    }
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    return {std::nullopt, "cannot read script " + shown + ": " + std::strerror(errno)};
  }
  KeyScriptResult result = parseKeyScript(text);
  if (!result.script) {
    result.error = shown + ": " + result.error;
    return result;
  }
  for (std::string& warning : result.script->warnings) warning = shown + ": " + warning;
  // The folder keeps its trailing slash: "dir/s.txt" gives "dir/", and "s.txt" gives "" so its
  // names stay as written; absolute names are left alone.
  const std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  for (ScriptStep& step : result.script->steps) {
    if (!step.file.empty() && step.file.front() != '/') step.file = folder + step.file;
  }
  return result;
}

}  // namespace r50::host

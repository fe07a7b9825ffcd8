#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unit/UnitDevice.h"

namespace r50::host {

// A headless run's script, turned into a timeline: key presses, key releases and screenshots, each
// at a device time counted from the start of the run. The lines, one per line of text:
//   wait DURATION        the next line acts DURATION later (500ms, 2s, 1min; a bare number is ms)
//   press KEY            the key goes down
//   release KEY          the key comes up
//   tap KEY [DURATION]   down, and up DURATION later (100 ms if not given)
//   hold KEY DURATION    down, and up DURATION later
//   screenshot FILE.png  the LCD image as it is at that moment
//   expect FILE.png      the LCD image as it is at that moment, checked against a stored one
// Blank lines and lines starting with '#' are skipped, and so is the rest of a line from a '#'
// that starts a word; a UTF-8 byte-order mark before the first line is skipped too. KEY is one of UP DOWN LEFT RIGHT MENU EXIT
// ENT PAGES ZOUT ZIN PWR WPT; words and keys may be in any case. A key that is down cannot be
// pressed again, nor released while up, just as with the unit's own keys.
struct ScriptStep {
  enum class Kind { Press, Release, Screenshot, Expect };
  std::uint32_t atMs = 0;
  Kind kind = Kind::Press;
  KeyCode key = KeyUp;
  std::string file;  // screenshots and expected images only
  int line = 0;      // where in the script the step comes from
};

struct KeyScript {
  std::vector<ScriptStep> steps;  // in the order they act; times never go back
  std::uint32_t lengthMs = 0;     // the time after the last line, trailing waits included
  // What runs but is probably not what the writer meant ("line 3: PWR is still down ..."), one
  // line each.
  std::vector<std::string> warnings;
};

struct KeyScriptResult {
  std::optional<KeyScript> script;
  std::string error;  // "line N: what is wrong", when script is empty
};

// Reads a whole script; the first bad line makes the whole script rejected.
KeyScriptResult parseKeyScript(std::string_view text);

// Reads and parses a script file. Errors and warnings name the file: "FILE: line N: ...", or
// why it cannot be read. Relative file names of screenshots and expected images are taken from
// the script's own folder, so a script and its pictures move together.
KeyScriptResult loadKeyScript(const std::string& path);

// The key a script name stands for ("ENT", "zin"...).
std::optional<KeyCode> keyFromName(std::string_view name);
const char* keyName(KeyCode key);

inline constexpr std::uint32_t kDefaultTapMs = 100;

}  // namespace r50::host

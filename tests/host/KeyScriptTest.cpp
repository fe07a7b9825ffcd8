// Key scripts: the line forms turned into a timeline, and bad lines refused with their number.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless/KeyScript.h"

namespace r50::host {
namespace {

// "press ENT@100 release ENT@200 shot a.png@200 end@300", one step after the other.
std::string timeline(const KeyScript& script) {
  std::string text;
  for (const ScriptStep& step : script.steps) {
    switch (step.kind) {
      case ScriptStep::Kind::Press:
        text += std::string("press ") + keyName(step.key);
        break;
      case ScriptStep::Kind::Release:
        text += std::string("release ") + keyName(step.key);
        break;
      case ScriptStep::Kind::Screenshot:
        text += "shot " + step.file;
        break;
      case ScriptStep::Kind::Expect:
        text += "expect " + step.file;
        break;
    }
    text += "@" + std::to_string(step.atMs) + ":" + std::to_string(step.line) + " ";
  }
  return text + "end@" + std::to_string(script.lengthMs);
}

TEST(KeyScript, LinesBecomeStepsAtTheirDeviceTimes) {
  struct Case {
    const char* text;
    const char* expected;  // step@ms:line ...
  };
  const Case cases[] = {
      {"", "end@0"},
      {"\n\n   \n# only comments\n\t# indented\n", "end@0"},
      {"wait 500ms\nwait 2s\nwait 1min\nwait 250", "end@62750"},
      {"press ENT\nwait 40ms\nrelease ENT",
       "press ENT@0:1 release ENT@40:3 end@40"},
      // tap: 100 ms unless told; hold needs its time; both move the script on.
      {"tap MENU\ntap EXIT 30ms\nhold ZIN 1s\nhold ZOUT 0",
       "press MENU@0:1 release MENU@100:1 press EXIT@100:2 release EXIT@130:2 "
       "press ZIN@130:3 release ZIN@1130:3 press ZOUT@1130:4 release ZOUT@1130:4 end@1130"},
      // Keys held together, released in another order.
      {"press ZIN\npress ZOUT\nwait 20\nrelease ZIN\nrelease ZOUT",
       "press ZIN@0:1 press ZOUT@0:2 release ZIN@20:4 release ZOUT@20:5 end@20"},
      // A screenshot acts at its moment; its file name is the rest of the line, spaces and all.
      {"wait 1s\nscreenshot shots/first one.png\nscreenshot  B.PNG  ",
       "shot shots/first one.png@1000:2 shot B.PNG@1000:3 end@1000"},
      // Every key by name; words and keys in any case; Windows line ends.
      {"TAP up 0\r\ntap Down 0\ntap left 0\ntap RIGHT 0\ntap menu 0\ntap exit 0\n"
       "tap ent 0\ntap pages 0\ntap zout 0\ntap zin 0\ntap pwr 0\ntap wpt 0\r\n",
       "press UP@0:1 release UP@0:1 press DOWN@0:2 release DOWN@0:2 press LEFT@0:3 "
       "release LEFT@0:3 press RIGHT@0:4 release RIGHT@0:4 press MENU@0:5 release MENU@0:5 "
       "press EXIT@0:6 release EXIT@0:6 press ENT@0:7 release ENT@0:7 press PAGES@0:8 "
       "release PAGES@0:8 press ZOUT@0:9 release ZOUT@0:9 press ZIN@0:10 release ZIN@0:10 "
       "press PWR@0:11 release PWR@0:11 press WPT@0:12 release WPT@0:12 end@0"},
      // A key still down at the end stays down.
      {"press PWR\nwait 3s", "press PWR@0:1 end@3000"},
      // A byte-order mark before the first line; comments at the end of lines, where a '#'
      // inside a word is part of it.
      {"\xEF\xBB\xBFtap ENT # open\nwait 1s\t# settle\nscreenshot shots/#1.png # first\n",
       "press ENT@0:1 release ENT@100:1 shot shots/#1.png@1100:3 end@1100"},
      // A screen check acts at its moment, like a screenshot.
      {"wait 2s\nexpect chart.png\ntap ZIN\nEXPECT zoomed chart.PNG   # zoomed",
       "expect chart.png@2000:2 press ZIN@2000:3 release ZIN@2100:3 expect zoomed chart.PNG@2100:4 end@2100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyScriptResult result = parseKeyScript(c.text);
    ASSERT_TRUE(result.script) << result.error;
    EXPECT_EQ(timeline(*result.script), c.expected);
  }
}

TEST(KeyScript, TheFirstBadLineIsReportedWithItsNumberAndNoScriptComesBack) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"wait 1s\njump ENT", "line 2: unknown command 'jump'"},
      {"tap ENTER", "line 1: unknown key 'ENTER' (keys: UP DOWN LEFT RIGHT MENU EXIT ENT PAGES "
                    "ZOUT ZIN PWR WPT)"},
      {"press", "line 1: press needs a key"},
      {"\n\nwait", "line 3: wait needs one duration"},
      {"wait 1s 2s", "line 1: wait needs one duration"},
      {"wait soon", "line 1: 'soon' is not a duration"},
      {"wait -5ms", "line 1: '-5ms' is not a duration"},
      {"tap ENT 1.5s", "line 1: '1.5s' is not a duration"},
      {"hold ZIN", "line 1: hold needs a duration, e.g. hold ZIN 1s"},
      {"press ENT 100ms", "line 1: unexpected '100ms' after press"},
      {"tap ENT 1s extra", "line 1: unexpected 'extra' after tap"},
      {"# comment\nrelease ENT", "line 2: ENT is not down"},
      {"press ENT\npress ENT", "line 2: ENT is already down"},
      {"press ENT\ntap ENT", "line 2: ENT is already down"},
      {"screenshot", "line 1: screenshot needs a file name"},
      {"screenshot out.bmp", "line 1: screenshot file 'out.bmp' must end in .png"},
      {"screenshot .png", "line 1: screenshot file '.png' must end in .png"},
      {"expect", "line 1: expect needs a file name ending in .png"},
      {"expect # the chart", "line 1: expect needs a file name ending in .png"},
      {"expect chart.gif", "line 1: expected image file 'chart.gif' must end in .png"},
      {"expect a\x01.png", "line 1: expected image file 'a\\x01.png' has a control character"},
      {"wait 3000000s", "line 1: '3000000s' is out of range"},
      {"wait 3000000000", "line 1: '3000000000' is out of range"},
      // A mark in the middle of the text is no mark.
      {"wait 1s\n\xEF\xBB\xBFtap ENT", "line 2: unknown command"},
      // Past what the device's clock counts in one go.
      {"wait 20day", "line 1: '20day' is not a duration"},
      {"wait 2000000s\nwait 2000000s", "line 2: the script would run longer"},
      // Bytes that are not text are not echoed as they are: escaped as the command line's
      // messages escape them, while a name in any language reads as it is.
      {"tap \x1b[2J", "line 1: unknown key '\\x1b[2J'"},
      {"tap \xFFNT", "line 1: unknown key '\\xffNT'"},
      {"tap \xC3\x89NT", "line 1: unknown key '\xC3\x89NT'"},
      // A long piece is cut, never inside a character.
      {"tap AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\xC3\x89", "line 1: unknown key 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyScriptResult result = parseKeyScript(c.text);
    EXPECT_FALSE(result.script);
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
  }
  // A NUL byte inside a line.
  KeyScriptResult binary = parseKeyScript(std::string_view("wait 1s\ntap E\0NT\n", 17));
  EXPECT_FALSE(binary.script);
  EXPECT_EQ(binary.error, "line 2: not a text line");
}

// A key left down at the end is what a forgotten release looks like: the script runs, with a
// warning naming the key and the line it went down on.
TEST(KeyScript, KeysStillDownAtTheEndAreWarnedOf) {
  struct Case {
    const char* text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"tap ENT\nhold PWR 1s\npress UP\nrelease UP", {}},
      {"wait 1s\npress PWR\nwait 2s", {"line 2: PWR is still down at the end of the script"}},
      {"press ZIN\npress ZOUT\nrelease ZIN\n",
       {"line 2: ZOUT is still down at the end of the script"}},
      {"press MENU\npress WPT", {"line 1: MENU is still down at the end of the script",
                                  "line 2: WPT is still down at the end of the script"}},
      {"press ENT\nrelease ENT\npress ENT", {"line 3: ENT is still down at the end of the script"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyScriptResult result = parseKeyScript(c.text);
    ASSERT_TRUE(result.script) << result.error;
    EXPECT_EQ(result.script->warnings, c.warnings);
  }
}

// Pictures named in a script file live beside it, wherever the script is run from.
TEST(KeyScript, FileNamesAreTakenFromTheScriptsFolder) {
  char pattern[] = "/tmp/r50-script-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ofstream(folder + "/keys.txt") << "screenshot a.png\nexpect sub/b.png\nscreenshot /abs/c.png\npress PWR\n";
  KeyScriptResult result = loadKeyScript(folder + "/keys.txt");
  ASSERT_TRUE(result.script) << result.error;
  std::vector<std::string> files;
  for (const ScriptStep& step : result.script->steps) {
    if (!step.file.empty()) files.push_back(step.file);
  }
  EXPECT_EQ(files, (std::vector<std::string>{folder + "/a.png", folder + "/sub/b.png", "/abs/c.png"}));
  EXPECT_EQ(result.script->warnings,
            std::vector<std::string>{folder + "/keys.txt: line 4: PWR is still down at the end of the script"});
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace r50::host

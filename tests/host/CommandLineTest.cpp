/*
 * Tests the host program's command-line handling. selectStartMode picks a test mode from words
 * found in the arguments, parseCommandLine turns the arguments into either a CommandLine or an
 * error message, checkInputFiles vets the skin file before anything starts, and parseDuration
 * reads duration texts. Most tests are case tables run in a loop, with SCOPED_TRACE naming the
 * inputs so a failure shows which case broke. Rejection tests check that no commandLine comes back
 * and then compare the error text, either by prefix or in full.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>

#include "host/CommandLine.h"
#include "tests/host/ScratchFolder.h"
#include "tests/support/ChildProcess.h"

namespace r50::host {
namespace {

// TEST gives mode 1, LCDTEST 2 and TUNINGTEST 3. The winner depends on the order the words are
// looked for, not their order on the line, so {"TUNINGTEST", "TEST"} still gives 3.
TEST(StartMode, TestWordsAreFoundAnywhereInAnArgumentAndTheLastMatchWins) {
  struct Case {
    std::vector<std::string> words;
    int testMode;
  };
  const Case cases[] = {
      {{}, 0},
      {{"TEST"}, 1},
      {{"LCDTEST"}, 2},        // contains TEST too; the longer word is looked for later
      {{"xTUNINGTESTx"}, 3},   // a substring is enough
      {{"test"}, 0},           // case matters
      {{"LcdTest"}, 0},
      {{"TUNINGTEST", "TEST"}, 3},  // the order of the words on the line does not matter
      {{"LCDTEST", "TUNINGTEST"}, 3},
      {{"LCD", "TEST"}, 1},    // words in separate arguments do not join up
      {{"TES", "T"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    StartMode mode = selectStartMode(c.words);
    EXPECT_EQ(mode.testMode, c.testMode);
    // Alarms are expected on exactly when no test word matched, so every test mode runs with
    // alarms off.
    EXPECT_EQ(mode.alarmsEnabled, c.testMode == 0);
  }
}

// Each field mirrors a CommandLine field. Unset file options are expected as empty strings,
// runForMs as 0 and scale as 1.
TEST(CommandLine, TestWordsAndOptionsTogether) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> words;
    bool headless, realtime;
    std::uint32_t runForMs;
    const char *script, *screenshot, *skin;
    int scale;
  };
  // Values come both as a separate argument ("--scale", "3") and after '=' ("--scale=4"). Values
  // with spaces, such as "a b.PNG", are kept whole.
  const Case cases[] = {
      {{}, {}, false, false, 0, "", "", "", 1},
      // Option values are never taken for test words, even when they contain one.
      {{"--headless", "--run-for", "2s", "LCDTEST", "--script", "TEST.txt", "--screenshot",
        "TUNINGTEST.png"},
       {"LCDTEST"}, true, false, 2000, "TEST.txt", "TUNINGTEST.png", "", 1},
      {{"TEST", "--headless", "--realtime", "--run-for=1500ms", "--screenshot=a b.PNG"},
       {"TEST"}, true, true, 1500, "", "a b.PNG", "", 1},
      {{"--scale", "3", "TUNINGTEST", "--skin", "my face.png"},
       {"TUNINGTEST"}, false, false, 0, "", "", "my face.png", 3},
      {{"--scale=4", "--skin=s.png", "xTESTx"}, {"xTESTx"}, false, false, 0, "", "", "s.png", 4},
      {{"--scale", "1"}, {}, false, false, 0, "", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = parseCommandLine(c.arguments);
    // ASSERT ends the test on a failed parse, before *parsed.commandLine is read.
    ASSERT_TRUE(parsed.commandLine) << parsed.error;
    const CommandLine& line = *parsed.commandLine;
    EXPECT_EQ(line.words, c.words);
    EXPECT_EQ(line.headless, c.headless);
    EXPECT_EQ(line.realtime, c.realtime);
    EXPECT_EQ(line.runForMs, c.runForMs);
    EXPECT_EQ(line.scriptFile, c.script);
    EXPECT_EQ(line.screenshotFile, c.screenshot);
    EXPECT_EQ(line.skinFile, c.skin);
    EXPECT_EQ(line.scale, c.scale);
  }
  // The sound file of a headless run.
  auto withWav = parseCommandLine({"--headless", "--wav=run 1.wav"});
  ASSERT_TRUE(withWav.commandLine) << withWav.error;
  EXPECT_EQ(withWav.commandLine->wavFile, "run 1.wav");
  auto updating = parseCommandLine({"--headless", "--script", "k.txt", "--update-expected"});
  ASSERT_TRUE(updating.commandLine) << updating.error;
  EXPECT_TRUE(updating.commandLine->updateExpected);
  // The seed of a random key walk: any whole number a u64 holds.
  for (const auto& [text, seed] : {std::pair<const char*, std::uint64_t>{"0", 0}, {"42", 42},
                                   {"18446744073709551615", 18446744073709551615u}}) {
    // The largest u64, 18446744073709551615, is accepted here, while one more is rejected as not a
    // seed in the rejection table.
    auto walk = parseCommandLine({"--headless", "--random-keys", text});
    ASSERT_TRUE(walk.commandLine) << walk.error;
    EXPECT_EQ(walk.commandLine->randomKeysSeed, seed);
  }
  // Without --random-keys the seed is left unset.
  EXPECT_FALSE(parseCommandLine({"--headless"}).commandLine->randomKeysSeed);
  // The flash file serves the window and headless runs alike.
  for (bool headless : {false, true}) {
    // Unlike --run-for or --wav, --flash is accepted with or without --headless.
    std::vector<std::string> arguments = {"--flash", "unit 2.dat"};
    if (headless) arguments.push_back("--headless");
    auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(parsed.commandLine) << parsed.error;
    EXPECT_EQ(parsed.commandLine->flashPath, "unit 2.dat");
  }
  // So does the data port.
  for (bool headless : {false, true}) {
    // The '=' form of --serial is checked in both modes.
    std::vector<std::string> arguments = {"--serial=pty"};
    if (headless) arguments.push_back("--headless");
    auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(parsed.commandLine) << parsed.error;
    EXPECT_EQ(parsed.commandLine->serialDevice, "pty");
  }
}

TEST(CommandLine, RejectsWhatItCannotDoWithAClearMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // The out-of-range cases show the limits. For example, 3000000s is 3,000,000,000 ms, past the
  // 2147483 s the device's clock counts, and it gets that message rather than "not a duration".
  // Options that belong to only one way of running are rejected in the other.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--frob=1"}, "unknown option '--frob'"},
      {{"--headless", "--run-for"}, "--run-for needs a duration"},
      {{"--headless", "--run-for", "soon"}, "--run-for: 'soon' is not a duration"},
      {{"--headless", "--run-for", "0s"}, "--run-for: '0s' is too short: a run lasts at least 1ms"},
      // Durations past one run of the device's clock say so, not that they are no durations.
      {{"--headless", "--run-for", "3000000s"}, "--run-for: '3000000s' is out of range: the device's clock counts at most 2147483s"},
      {{"--headless", "--run-for=99999999999999999999ms"}, "--run-for: '99999999999999999999ms' is out of range"},
      {{"--headless", "--run-for", "40000min"}, "--run-for: '40000min' is out of range"},
      // An argument that is neither an option nor a test word is a slip, never a run without end.
      {{"--headless", "run-for", "2s"}, "unexpected argument 'run-for' (did you mean --run-for?)"},
      {{"--headless", "--run-for", "2s", "screenshot.png"}, "unexpected argument 'screenshot.png': options start with --"},
      {{"-"}, "unexpected argument '-'"},
      {{"test"}, "unexpected argument 'test': the test words TEST, LCDTEST and TUNINGTEST are upper case"},
      {{"LcdTest"}, "unexpected argument 'LcdTest': the test words"},
      {{"\x1b[2J"}, "unexpected argument '\\x1b[2J'"},
      {{"--update-expected"}, "--update-expected applies to a headless run; add --headless"},
      {{"--headless", "--update-expected=yes"}, "--update-expected takes no value"},
      {{"--headless", "--run-for", "1s", "--update-expected"}, "--update-expected writes the expected images of a script's expect lines; add --script FILE"},
      {{"--headless", "--run-for="}, "--run-for needs a duration"},
      // A missing value does not swallow the next option.
      {{"--headless", "--script", "--run-for", "2s"}, "--script needs a script file"},
      {{"--headless", "--screenshot"}, "--screenshot needs a file name ending in .png"},
      {{"--headless", "--screenshot", "out.jpg"}, "--screenshot: 'out.jpg' must end in .png"},
      {{"--headless", "--screenshot", ".png"}, "--screenshot: '.png' must end in .png"},
      {{"--scale"}, "--scale needs a factor from 1 to 4"},
      {{"--scale", "0"}, "--scale: '0' is not a factor from 1 to 4"},
      {{"--scale", "5"}, "--scale: '5' is not a factor from 1 to 4"},
      {{"--scale", "2x"}, "--scale: '2x' is not a factor from 1 to 4"},
      {{"--scale", "-1"}, "--scale: '-1' is not a factor from 1 to 4"},
      {{"--skin"}, "--skin needs a faceplate picture"},
      {{"--flash"}, "--flash needs the path of a flash file"},
      {{"--flash", "--headless"}, "--flash needs the path of a flash file"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--serial", "--headless"}, "--serial needs a serial device"},
      {{"--headless", "--run-for", "1s", "--run-for", "2s"}, "--run-for is given twice"},
      {{"--scale=2", "--scale", "3"}, "--scale is given twice"},
      // Options of the other way of running.
      {{"--realtime"}, "--realtime applies to a headless run; add --headless"},
      {{"--run-for", "3s"}, "--run-for applies to a headless run"},
      {{"--script", "s.txt"}, "--script applies to a headless run"},
      {{"--screenshot", "a.png"}, "--screenshot applies to a headless run"},
      {{"--wav", "a.wav"}, "--wav applies to a headless run"},
      {{"--headless", "--wav"}, "--wav needs a file name for the sound"},
      {{"--headless", "--scale", "2"}, "--scale applies to the window, not to a headless run"},
      {{"--skin", "s.png", "--headless"}, "--skin applies to the window"},
      // The random key walk.
      {{"--random-keys", "1"}, "--random-keys applies to a headless run"},
      {{"--headless", "--random-keys"}, "--random-keys needs a seed"},
      {{"--headless", "--random-keys", "x1"}, "--random-keys: 'x1' is not a seed"},
      {{"--headless", "--random-keys", "1x"}, "--random-keys: '1x' is not a seed"},
      {{"--headless", "--random-keys", "-1"}, "--random-keys: '-1' is not a seed"},
      {{"--headless", "--random-keys", "18446744073709551616"}, "--random-keys: '18446744073709551616' is not a seed"},
      {{"--headless", "--random-keys", "1", "--script", "s.txt"}, "--random-keys and --script both give the keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = parseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.commandLine);
    // rfind(c.error, 0) == 0 holds only when parsed.error begins with the expected text. This lets
    // the table list just the start of longer messages, such as the test-word hint after
    // 'LcdTest'.
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
}

// Each argument list would be rejected on its own: --realtime without --headless, and --scale with
// --headless. Yet -h or --help still yields a command line with showHelp set.
TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--realtime", "-h"}, {"--scale", "2", "--headless", "--help"}}) {
    auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(parsed.commandLine) << parsed.error;
    EXPECT_TRUE(parsed.commandLine->showHelp);
  }
}

// Bytes from the command line that a terminal would act on, or that are not text, are shown
// escaped; well-formed text in any script is shown as it is.
TEST(CommandLine, MessagesShowArgumentsWithoutGarblingTheTerminal) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // Here the whole message is compared, including the trailing "(see --help)". Control bytes,
  // including tab, newline and DEL, and any byte outside well-formed UTF-8 are written as
  // lowercase \xNN, while valid multi-byte letters stay as they are. For '--frob=\x1b' only the
  // option name before '=' is echoed.
  const Case cases[] = {
      {{"--\xff"}, "unknown option '--\\xff' (see --help)"},
      {{"--\x1b[2J\x1b]0;title\x07"}, "unknown option '--\\x1b[2J\\x1b]0;title\\x07' (see --help)"},
      {{"-\x7f\t\n"}, "unknown option '-\\x7f\\x09\\x0a' (see --help)"},
      {{"--caf\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x90\x9f"},
       "unknown option '--caf\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x90\x9f' (see --help)"},
      // C1 controls, overlong forms, surrogates, cut-off and stray continuation bytes.
      {{"--\xc2\x9b" "31m"}, "unknown option '--\\xc2\\x9b31m' (see --help)"},
      {{"--\xc0\xaf\xed\xa0\x80"}, "unknown option '--\\xc0\\xaf\\xed\\xa0\\x80' (see --help)"},
      {{"--\xe2\x82"}, "unknown option '--\\xe2\\x82' (see --help)"},
      {{"--\xf4\x90\x80\x80\x80"}, "unknown option '--\\xf4\\x90\\x80\\x80\\x80' (see --help)"},
      {{"--frob=\x1b"}, "unknown option '--frob' (see --help)"},
      {{"--scale", "\x1b[5m"}, "--scale: '\\x1b[5m' is not a factor from 1 to 4"},
      {{"--headless", "--run-for=\x9b" "5s"}, "--run-for: '\\x9b5s' is not a duration such as 30s or 1500ms"},
      {{"--headless", "--screenshot", "a\rb.jpg"}, "--screenshot: 'a\\x0db.jpg' must end in .png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = parseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.commandLine);
    // Full equality, unlike the prefix check of the previous test, so the exact escaping of every
    // byte is pinned down.
    EXPECT_EQ(parsed.error, c.error);
  }
}

using SkinCheck = r50::test::ScratchFolder;

// What is wrong with the skin is said before anything starts, without waiting on a pipe.
TEST_F(SkinCheck, AnUnusableSkinIsNamedWithWhatIsWrong) {
  // A default CommandLine names no skin, so the check reports no problem as an empty string.
  CommandLine line;
  EXPECT_EQ(checkInputFiles(line), "");
  // The file holds just "x" yet is expected to be usable, so checkInputFiles judges only whether
  // the path is a readable regular file, not whether it holds a picture.
  std::ofstream(folder_ + "/face.png") << "x";
  // Escape bytes in a file name do not make the skin unusable; they only get escaped when the name
  // appears in a message, as the gone.png case shows.
  std::ofstream(folder_ + "/f\x1b[1mace.png") << "x";
  // Opening a named pipe for reading blocks until a writer appears, which is why each check runs
  // in a child process.
  ASSERT_EQ(mkfifo((folder_ + "/pipe.png").c_str(), 0600), 0);
  struct Case {
    std::string skin;
    std::string problem;  // empty: usable
  };
  // folder_ itself is a directory, which gets its own message, separate from pipes, sockets and
  // devices.
  const Case cases[] = {
      {folder_ + "/face.png", ""},
      {folder_ + "/f\x1b[1mace.png", ""},
      {"/nonexistent/skin.png", "cannot read skin /nonexistent/skin.png: No such file or directory"},
      {folder_ + "/\x1b[1mgone.png",
       "cannot read skin " + folder_ + "/\\x1b[1mgone.png: No such file or directory"},
      {folder_ + "/pipe.png", "cannot read skin " + folder_ +
                                  "/pipe.png: it is not a regular file (a pipe, socket or device), "
                                  "not a picture file"},
      {folder_, "cannot read skin " + folder_ + ": it is a folder, not a picture file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    // The same CommandLine is reused for every case; only skinFile changes.
    line.skinFile = c.skin;
    // In a child of its own, so that waiting on the pipe fails the test instead of hanging it.
    const test::ChildOutcome outcome =
        test::runInChildProcess([&line](std::string& output) { output = checkInputFiles(line); }, 10);
    // finished is false when the child did not end within the limit passed as 10, meaning
    // checkInputFiles waited on the file. output is the string the child wrote.
    EXPECT_TRUE(outcome.finished) << "waited on the file";
    EXPECT_EQ(outcome.output, c.problem);
  }
}

// parseDuration returns milliseconds, or nothing for text it rejects.
TEST(CommandLine, Durations) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> ms;
  };
  // Only a whole number with the suffix ms, s or min is read, for example 2min gives 120000. "0ms"
  // parses to 0 here even though --run-for rejects 0s as too short, so that minimum is enforced by
  // parseCommandLine, not by parseDuration. A missing unit, a fraction, an inner space, a sign,
  // hours, and values past the device's counter all give nothing.
  const Case cases[] = {
      {"30s", 30000},  {"1500ms", 1500}, {"2min", 120000}, {"0ms", 0},
      {"30", {}},      {"s", {}},        {"-5s", {}},      {"1.5s", {}},
      {"3 s", {}},     {"10h", {}},      {"99999999999s", {}},
      {"3000000s", {}},  // past what the device's millisecond counter can run in one go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDuration(c.text), c.ms);
  }
}

}  // namespace
}  // namespace r50::host

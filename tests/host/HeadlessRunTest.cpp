// The program as a user starts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/ProgramRun.h"
#include "tests/host/ScratchFolder.h"
#include "tests/host/lcd/PngReading.h"

namespace {

using ::testing::HasSubstr;

using Result = r50::test::ProgramRun;
using r50::test::runProgram;

TEST(HeadlessRun, RunsTheDeviceForTheGivenDeviceTimeAndReportsWhatRan) {
  Result r = runProgram("--headless --run-for 2s");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("virtual time: ran 2000 ms of device time"));
  // Each task once, at its first turn, though the Sonar task's ping cycle takes many.
  EXPECT_THAT(r.output, HasSubstr("Task start-up order: Initialization, ComponentServer, Sonar, "
                                  "DataStorage, EventGenerator, GroupManager, Idle\n"));
  EXPECT_THAT(r.output, HasSubstr("Running now: Idle; ready: none;"));
  EXPECT_THAT(r.output, HasSubstr("Ticks: 100;"));
  EXPECT_THAT(r.output, HasSubstr("Start mode: normal, alarms on."));
  EXPECT_THAT(r.output, HasSubstr("Flash file: fresh, in memory (no --flash given)\n"));
  // A headless run never uses the window's position.
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr(".ini")));
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Window position")));
}

TEST(HeadlessRun, ATestWordSelectsItsModeAndSilencesTheAlarms) {
  Result r = runProgram("--headless --run-for 100ms LCDTEST");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("Start mode: LCD test (LCDTEST), alarms off."));
}

TEST(HeadlessRun, RealTimeRunTakesAboutAsLongOnTheHost) {
  Result r = runProgram("--headless --realtime --run-for 300ms");
  EXPECT_EQ(r.status, 0) << r.output;
  // The host wakes the run a little after its end, never before.
  EXPECT_THAT(r.output, ::testing::ContainsRegex("real time: ran 3[0-9][0-9] ms of device time"));
}

TEST(CommandLineOfTheProgram, HelpVersionAndErrors) {
  Result help = runProgram("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr("Usage: r50emu"));
  EXPECT_THAT(help.output, HasSubstr("--run-for"));

  Result version = runProgram("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.output, HasSubstr("r50emu "));

  Result bad = runProgram("--headless --run-for forever");
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.output, HasSubstr("'forever' is not a duration"));

  Result windowed = runProgram("");
  EXPECT_EQ(windowed.status, 2);
  EXPECT_THAT(windowed.output, HasSubstr("--headless"));

  Result help2 = runProgram("-h");
  for (const char* option : {"--headless", "--realtime", "--run-for", "--script", "--screenshot",
                             "--wav FILE", "--scale", "--skin", "--serial DEVICE|pty", "--version", "tap KEY", "hold KEY", "wait",
                             "--update-expected", "expect FILE.png", "FILE.diff.png", "3 when",
                             // Which files the program keeps, and where.
                             "r50emu.dat", "r50emu.ini",
                             "UP DOWN LEFT RIGHT MENU EXIT ENT PAGES ZOUT ZIN PWR WPT"}) {
    EXPECT_THAT(help2.output, HasSubstr(option));
  }
}

class HeadlessFiles : public r50::test::ScratchFolder {};

// The desktop's flash file beside the program is not a headless run's: without --flash a run
// starts from a fresh flash in memory, so the window's settings never reach a scripted run and
// the run never changes them.
TEST_F(HeadlessFiles, WithoutFlashARunLeavesTheDesktopsFlashFileAlone) {
  const std::string program = path("r50emu");
  std::filesystem::copy_file(R50EMU_PATH, program);
  // The desktop's settings: a bank whose checksum fits its bytes.
  std::string flash(32768, '\xFF');
  std::uint32_t sum = 0;
  for (std::size_t i = 4; i < 16384; ++i) {
    flash[i] = static_cast<char>(i % 7 == 0 ? 0x11 : 0xFF);
    sum += static_cast<unsigned char>(flash[i]);
  }
  for (int i = 0; i < 4; ++i) flash[static_cast<std::size_t>(i)] = static_cast<char>(~sum >> (8 * i));
  write("r50emu.dat", flash);

  Result r = runProgram("--headless --run-for 500ms", program);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("Flash file: fresh, in memory (no --flash given)\n"));
  std::ifstream in(path("r50emu.dat"), std::ios::binary);
  std::string after(40000, '\0');
  in.read(after.data(), static_cast<std::streamsize>(after.size()));
  after.resize(static_cast<std::size_t>(in.gcount()));
  EXPECT_EQ(after, flash);
}

TEST_F(HeadlessFiles, ARunWritesTheLcdImageAsA320By320PngAtItsEnd) {
  Result r = runProgram("--headless --run-for 2s --flash " + path("flash.dat") +
                        " --screenshot '" + path("out.png") + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("ran 2000 ms of device time"));
  EXPECT_THAT(r.output, HasSubstr("Screenshot: " + path("out.png")));
  r50::test::DecodedPng picture = png("out.png");
  ASSERT_TRUE(picture.ok) << picture.problem;
  EXPECT_EQ(picture.width, 320u);
  EXPECT_EQ(picture.height, 320u);
  EXPECT_EQ(picture.palette.size(), 16u);
}

TEST_F(HeadlessFiles, AScriptPlaysItsKeysAndWritesItsScreenshotsThenTheRunEnds) {
  const std::string script = write("keys.txt",
                                   "# open the menu and look\n"
                                   "wait 500ms\n"
                                   "tap MENU\n"
                                   "screenshot " + path("menu shot.png") + "\n"
                                   "hold ZIN 1s\n"
                                   "screenshot " + path("zoomed.png") + "\n"
                                   "wait 250ms\n");
  Result r = runProgram("--headless --flash " + path("flash.dat") + " --script '" + script +
                        "' --screenshot '" + path("end.png") + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  // Without --run-for the run lasts as long as the script.
  EXPECT_THAT(r.output, HasSubstr("ran 1850 ms of device time"));
  EXPECT_THAT(r.output, HasSubstr("Script: 4 key presses and releases sent.\n"
                                  "Screenshot: " + path("menu shot.png") + "\n"
                                  "Screenshot: " + path("zoomed.png") + "\n"
                                  "Screenshot: " + path("end.png") + "\n"));
  for (const char* name : {"menu shot.png", "zoomed.png", "end.png"}) {
    SCOPED_TRACE(name);
    r50::test::DecodedPng picture = png(name);
    ASSERT_TRUE(picture.ok) << picture.problem;
    EXPECT_EQ(picture.width, 320u);
  }
}

TEST_F(HeadlessFiles, ARunThatCannotDoWhatWasAskedDoesNotStart) {
  write("bad.txt", "wait 1s\ntap ENT\n\npress SELECT\nscreenshot x.png\n");
  write("long.txt", "wait 1s\ntap ENT\nwait 5s\nscreenshot " + path("late.png") + "\n");
  write("nowhere.txt", "screenshot " + path("missing/shot.png") + "\n");
  write("escape.txt", "screenshot " + path("\x1b[31mred.png") + "\n");
  std::filesystem::create_directory(path("taken.png"));
  ASSERT_EQ(mkfifo(path("pipe.png").c_str(), 0600), 0);
  write("flash.png", "");
  std::filesystem::create_symlink(path("flash.png"), path("link.png"));
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"--headless --script " + path("bad.txt"),
       path("bad.txt") + ": line 4: unknown key 'SELECT'"},
      {"--headless --script " + path("absent.txt"), "cannot read script"},
      {"--headless --run-for 3s --script " + path("long.txt"),
       "script line 4 acts at 6100 ms, after the end of the run"},
      {"--headless --script " + path("nowhere.txt"), "script line 1: cannot write"},
      {"--headless --run-for 1s --screenshot " + path("missing/end.png"), "cannot write"},
      {"--skin " + path("absent.png"), "cannot read skin"},
      {"--headless --script " + path("escape.txt"), "has a control character in its name"},
      // Only an ordinary file is ever replaced by a screenshot; a folder or a FIFO in its place
      // would fail or hang the run only at its end.
      {"--headless --run-for 1s --screenshot " + path("taken.png"), "is not an ordinary file"},
      {"--headless --run-for 1s --screenshot " + path("pipe.png"), "is not an ordinary file"},
      // The unit's settings are never lost to a screenshot, named directly or through a link.
      {"--headless --run-for 1s --flash " + path("flash.png") + " --screenshot " +
           path("flash.png"),
       "it is the flash file"},
      {"--headless --run-for 1s --flash " + path("flash.png") + " --screenshot " +
           path("link.png"),
       "it is the flash file"},
      // The sound file is held to the same rules.
      {"--headless --run-for 1s --wav " + path("taken.png"), "is not an ordinary file"},
      {"--headless --run-for 1s --wav " + path("pipe.png"), "is not an ordinary file"},
      {"--headless --run-for 1s --wav " + path("missing/run.wav"), "cannot write"},
      {"--headless --run-for 1s --flash " + path("flash.png") + " --wav " + path("link.png"),
       "it is the flash file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Result r = runProgram(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.output, HasSubstr(c.message));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr("R-50 emulator, headless")));  // nothing ran
  }
}

TEST_F(HeadlessFiles, AScreenshotThatCannotBeWrittenFailsTheRun) {
  // A folder that exists but where no file can be made, even by the superuser.
  Result r = runProgram("--headless --run-for 100ms --flash " + path("flash.dat") +
                        " --screenshot /proc/self/shot.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.output, HasSubstr("cannot create /proc/self/shot.png"));
}

// The sound of a run: a RIFF WAVE file of 8 kHz unsigned 8-bit mono as long as the run, written
// the same way every time.
TEST_F(HeadlessFiles, ARunWritesItsSoundAsAWavFileAsLongAsTheRun) {
  std::string bytes[2];
  for (int run = 0; run < 2; ++run) {
    const std::string wav = path("run " + std::to_string(run) + ".wav");
    Result r = runProgram("--headless --run-for 1500ms --flash " + path("flash.dat") + " --wav '" + wav + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Sound: " + wav + "\n"));
    std::ostringstream content;
    content << std::ifstream(wav, std::ios::binary).rdbuf();
    bytes[run] = content.str();
  }
  const std::string& wav = bytes[0];
  ASSERT_EQ(wav.size(), 44u + 12000u);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8 |
                                      static_cast<unsigned char>(wav[at + 2]) << 16 |
                                      static_cast<unsigned char>(wav[at + 3]) << 24);
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 12000u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u32(20), 1u | 1u << 16);  // PCM, one channel
  EXPECT_EQ(u32(24), 8000u);
  EXPECT_EQ(u32(28), 8000u);
  EXPECT_EQ(u32(32), 1u | 8u << 16);  // one byte a frame, 8 bits a sample
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 12000u);
  // Nothing in the unit plays a sound yet in the first second and a half: silence throughout.
  EXPECT_EQ(wav.find_first_not_of('\x80', 44), std::string::npos);
  EXPECT_EQ(bytes[0], bytes[1]);

  Result unwritable = runProgram("--headless --run-for 100ms --flash " + path("flash.dat") + " --wav /proc/self/run.wav");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_THAT(unwritable.output, HasSubstr("cannot create /proc/self/run.wav"));
}

// A screenshot replaces what stood at its path in one step: a link there is replaced, and the
// file it pointed to is left alone.
TEST_F(HeadlessFiles, AScreenshotReplacesALinkAndNeverWritesThroughIt) {
  write("other.txt", "keep me");
  std::filesystem::create_symlink(path("other.txt"), path("shot.png"));
  Result r = runProgram("--headless --run-for 100ms --flash " + path("flash.dat") +
                        " --screenshot " + path("shot.png"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(std::filesystem::is_symlink(path("shot.png")));
  EXPECT_TRUE(png("shot.png").ok);
  std::ostringstream other;
  other << std::ifstream(path("other.txt")).rdbuf();
  EXPECT_EQ(other.str(), "keep me");
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().string().find(".png."), std::string::npos) << "left behind: " << entry.path();
  }
}

}  // namespace

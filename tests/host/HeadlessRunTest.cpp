// The program as a user starts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using ::testing::HasSubstr;

struct Result {
  int status;
  std::string output;
};

Result runProgram(const std::string& arguments) {
  const std::string command = std::string(R50EMU_PATH) + " " + arguments + " 2>&1";
  Result result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(HeadlessRun, RunsTheDeviceForTheGivenDeviceTimeAndReportsWhatRan) {
  Result r = runProgram("--headless --run-for 2s");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("virtual time: ran 2000 ms of device time"));
  // After start-up the Sonar task's ping cycle takes its turns.
  EXPECT_THAT(r.output, HasSubstr("Task start-up order: Initialization, ComponentServer, "
                                  "Initialization, Sonar, DataStorage, EventGenerator, "
                                  "GroupManager, Idle"));
  EXPECT_THAT(r.output, HasSubstr("Running now: Idle; ready: none;"));
  EXPECT_THAT(r.output, HasSubstr("Ticks: 100;"));
  EXPECT_THAT(r.output, HasSubstr("Start mode: normal, alarms on."));
  EXPECT_THAT(r.output, HasSubstr("r50emu.dat"));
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
}

}  // namespace

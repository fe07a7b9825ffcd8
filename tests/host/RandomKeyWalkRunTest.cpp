// The random key walk as `make test` runs it: the real program, a few emulated minutes of keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/host/DemoFlash.h"
#include "tests/host/ProgramRun.h"
#include "tests/support/GoldenPicture.h"

namespace {

using ::testing::HasSubstr;
using r50::test::ProgramRun;
using r50::test::readWholeFile;
using r50::test::runProgram;

// The figures line the walk prints at its end.
std::string figuresOf(const ProgramRun& run) {
  std::smatch found;
  return std::regex_search(run.output, found, std::regex("Random key walk, seed [^\n]*")) ? found.str() : "";
}

std::filesystem::path folder() {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "random_key_walk";
  std::filesystem::create_directories(path);
  return path;
}

TEST(RandomKeyWalkRun, AShortWalkPassesItsChecksAndPrintsItsFigures) {
  const ProgramRun run = runProgram("--headless --random-keys 1 --run-for 3min");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("virtual time: ran 180000 ms of device time"));
  const std::string figures = figuresOf(run);
  EXPECT_THAT(figures, HasSubstr("Random key walk, seed 1: 3.0 emulated minutes (0.05 h), "));
  // The checks after start-up, after each emulated minute and at the end.
  EXPECT_THAT(figures, ::testing::ContainsRegex(" [34] close-all checks passed"));
  EXPECT_THAT(figures, ::testing::ContainsRegex("[0-9]{3} key presses \\([0-9]+ taps, [0-9]+ holds, [1-9][0-9]* chords"));
  EXPECT_THAT(figures, ::testing::ContainsRegex("device heap baseline [1-9][0-9]+ bytes, peak [1-9][0-9]+ bytes\\.$"));
}

// A demo unit raises its notice in the alarm pop-up every 30 s: the walk meets overlays the unit
// opened by itself, closes them with EXIT and CloseAllWindows, and weighs the heap between them.
TEST(RandomKeyWalkRun, AWalkOverADemoUnitClosesItsPopUpsAndKeepsItsHeap) {
  const std::string flash = (folder() / "demo.dat").string();
  std::filesystem::remove(flash);
  r50::test::writeDemoFlash(flash);
  const ProgramRun run = runProgram("--headless --random-keys 3 --run-for 3min --flash " + flash);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(figuresOf(run), ::testing::ContainsRegex(" [1-9][0-9]* windows opened, [34] close-all checks passed"));
}

TEST(RandomKeyWalkRun, TheSameSeedRepeatsExactlyAndAnotherSeedDoesNot) {
  const std::filesystem::path dir = folder();
  const auto walk = [&](int seed, const char* name) {
    const std::filesystem::path picture = dir / name;
    std::filesystem::remove(picture);
    const ProgramRun run = runProgram("--headless --random-keys " + std::to_string(seed) +
                                      " --run-for 90s --screenshot " + picture.string());
    EXPECT_EQ(run.status, 0) << run.output;
    return std::pair{figuresOf(run), readWholeFile(picture)};
  };
  const auto first = walk(4, "first.png");
  const auto again = walk(4, "again.png");
  const auto other = walk(5, "other.png");
  ASSERT_FALSE(first.first.empty());
  ASSERT_FALSE(first.second.empty());
  // Every figure, the heap's peak included: a unit with no host serial line leaves nothing of its
  // start-up to the host's timing.
  EXPECT_EQ(first.first, again.first);
  EXPECT_TRUE(first.second == again.second) << "the same seed ended on another screen";
  EXPECT_NE(first.first, other.first);
  EXPECT_TRUE(first.second != other.second) << "another seed ended on the same screen";
}

TEST(RandomKeyWalkRun, IsOfferedInTheHelpAndRefusedBesideAScript) {
  EXPECT_THAT(runProgram("--help").output, HasSubstr("--random-keys SEED"));
  const std::filesystem::path script = folder() / "keys.txt";
  std::ofstream(script) << "tap ENT\n";
  const ProgramRun both = runProgram("--headless --random-keys 3 --script " + script.string());
  EXPECT_EQ(both.status, 2);
  EXPECT_THAT(both.output, HasSubstr("--random-keys and --script both give the keys"));
}

}  // namespace

// Screens checked from a key script: `expect FILE.png` compares the LCD at that moment with a
// stored picture, `--update-expected` stores it instead. A mismatch does not stop the run; the
// run names the failed lines, writes the screen and its differences beside the picture, and
// ends with status 3.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/lcd/LcdPng.h"
#include "tests/host/ProgramRun.h"
#include "tests/host/ScratchFolder.h"
#include "tests/host/lcd/PngReading.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using r50::test::runProgram;

class ScreenChecks : public r50::test::ScratchFolder {};

TEST_F(ScreenChecks, ExpectedImagesAreWrittenThenMatchedAndAMismatchIsNamedWithItsLine) {
  std::filesystem::create_directory(path("shots"));
  // Relative names: taken from the script's folder, not from where the program runs.
  const std::string script = write("keys.txt",
                                   "wait 2s\n"
                                   "expect shots/two.png\n"
                                   "tap ZIN   # zoom in\n"
                                   "wait 1s\n"
                                   "expect shots/zin.png\n"
                                   "screenshot end.png\n");
  const std::string run = "--headless --script " + script;

  r50::test::ProgramRun update = runProgram(run + " --update-expected");
  ASSERT_EQ(update.status, 0) << update.output;
  EXPECT_THAT(update.output, HasSubstr("Expected image written: " + path("shots/two.png") + "\n"
                                       "Expected image written: " + path("shots/zin.png") + "\n"));
  EXPECT_THAT(update.output, HasSubstr("Screenshot: " + path("end.png")));
  for (const char* name : {"shots/two.png", "shots/zin.png"}) {
    SCOPED_TRACE(name);
    const r50::test::DecodedPng picture = png(name);
    ASSERT_TRUE(picture.ok) << picture.problem;
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 320u);
  }
  ASSERT_NE(png("shots/two.png").rows, png("shots/zin.png").rows) << "the zoom changed nothing";

  r50::test::ProgramRun check = runProgram(run);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_THAT(check.output, HasSubstr("Screen checks: 2 of 2 match.\n"));
  EXPECT_FALSE(std::filesystem::exists(path("shots/two.actual.png")));

  // The first picture replaced by the zoomed one: line 2 fails, line 5 still passes.
  const r50::test::DecodedPng screenAtTwo = png("shots/two.png");
  std::filesystem::copy_file(path("shots/zin.png"), path("shots/two.png"),
                             std::filesystem::copy_options::overwrite_existing);
  r50::test::ProgramRun mismatch = runProgram(run);
  EXPECT_EQ(mismatch.status, 3) << mismatch.output;
  EXPECT_THAT(mismatch.output, HasSubstr("r50emu: script line 2: the screen differs from " + path("shots/two.png") + " in "));
  EXPECT_THAT(mismatch.output, Not(HasSubstr("script line 5")));
  EXPECT_THAT(mismatch.output, HasSubstr("r50emu: 1 of 2 screen checks failed (script line 2)\n"));
  EXPECT_THAT(mismatch.output, HasSubstr("Screen checks: 1 of 2 match.\n"));
  // The run went on to its end.
  EXPECT_THAT(mismatch.output, HasSubstr("Screenshot: " + path("end.png")));
  // The screen as it was at line 2, and the differences.
  const r50::test::DecodedPng actual = png("shots/two.actual.png");
  ASSERT_TRUE(actual.ok) << actual.problem;
  EXPECT_TRUE(actual.rows == screenAtTwo.rows);
  const r50::test::DecodedPng diff = png("shots/two.diff.png");
  ASSERT_TRUE(diff.ok) << diff.problem;
  EXPECT_EQ(diff.width, 320u);
  EXPECT_FALSE(std::filesystem::exists(path("shots/zin.actual.png")));
}

TEST_F(ScreenChecks, AMissingOrWrongSizedExpectedImageFailsItsLineAndTheRunGoesOn) {
  std::string error;
  const std::vector<std::uint8_t> small(32 * 32, 0x40);
  ASSERT_TRUE(r50::lcd::writeFileBytes(path("small.png"), r50::lcd::encodePng(32, 32, 8, small.data(), 32), &error));
  const std::string script = write("keys.txt", "expect missing.png\nwait 1s\nexpect small.png\ntap MENU\nwait 1s\n");
  r50::test::ProgramRun r = runProgram("--headless --script " + script);
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_THAT(r.output, HasSubstr("script line 1: cannot use expected image " + path("missing.png") +
                                  ": No such file or directory; the screen is in " + path("missing.actual.png")));
  EXPECT_THAT(r.output, HasSubstr("script line 3: cannot use expected image " + path("small.png") +
                                  ": it is 32 x 32 pixels, not 320 x 320"));
  EXPECT_THAT(r.output, HasSubstr("2 of 2 screen checks failed (script lines 1, 3)"));
  EXPECT_THAT(r.output, HasSubstr("ran 2100 ms of device time"));
  EXPECT_THAT(r.output, HasSubstr("Script: 2 key presses and releases sent."));
  EXPECT_TRUE(png("missing.actual.png").ok);

  // Writing expected images into a folder that is not there is refused before anything runs.
  const std::string nowhere = write("nowhere.txt", "expect gone/a.png\n");
  r50::test::ProgramRun refused = runProgram("--headless --update-expected --script " + nowhere);
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_THAT(refused.output, HasSubstr("script line 1: cannot write " + path("gone/a.png")));
  EXPECT_THAT(refused.output, Not(HasSubstr("R-50 emulator, headless")));
}

// The example script in examples/ walks the unit's main screens: recorded once, it matches
// itself on the next run.
TEST_F(ScreenChecks, TheExampleWalkThroughTheMainScreensMatchesWhatItRecorded) {
  const std::string example = std::string(R50_EXAMPLES_DIR) + "/walk-main-pages.txt";
  std::filesystem::copy_file(example, path("walk.txt"));
  int expects = 0;
  std::ifstream lines(example);
  for (std::string line; std::getline(lines, line);) expects += line.starts_with("expect ") ? 1 : 0;
  ASSERT_GT(expects, 3);

  r50::test::ProgramRun record = runProgram("--headless --update-expected --script " + path("walk.txt"));
  ASSERT_EQ(record.status, 0) << record.output;
  std::size_t written = 0;
  for (std::size_t at = 0; (at = record.output.find("Expected image written: " + folder_, at)) != std::string::npos; ++at) {
    ++written;
  }
  EXPECT_EQ(written, static_cast<std::size_t>(expects)) << record.output;

  r50::test::ProgramRun check = runProgram("--headless --script " + path("walk.txt"));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_THAT(check.output, HasSubstr("Screen checks: " + std::to_string(expects) + " of " + std::to_string(expects) + " match."));
}

}  // namespace

// Recording the screen of a headless run: 10 s of the sonar chart written as an animated GIF,
// read back with giflib and played frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/ProgramRun.h"
#include "tests/host/lcd/GifReading.h"
#include "tests/host/lcd/PngReading.h"
#include "tests/support/GoldenPicture.h"

namespace {

using r50::test::readWholeFile;

class ScreenRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/r50rec.XXXXXX";
    folder_ = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string file(const std::string& name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(ScreenRecording, TenSecondsOfTheChartPlayBackAsShown) {
  const std::string gif = file("chart.gif");
  const std::string png = file("end.png");
  const r50::test::ProgramRun run =
      r50::test::runProgram("--headless --run-for 10s --record " + gif + " --screenshot " + png);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Recording: " + gif), std::string::npos) << run.output;

  const r50::test::PlayedGif played = r50::test::playGif(gif);
  ASSERT_TRUE(played.ok) << played.problem;
  EXPECT_EQ(played.width, 320);
  EXPECT_EQ(played.height, 320);
  // The delays add up to the run's 10 s of device time, to the hundredth.
  EXPECT_EQ(played.totalDelay(), 1000);
  // The chart scrolls with every ping: many frames, each one shown, none a copy of the one
  // before it (a screen shown again only lengthens its frame).
  ASSERT_GT(played.frames.size(), 100u);
  for (std::size_t i = 0; i < played.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_GT(played.frames[i].delay, 0);
    if (i > 0) {
      EXPECT_FALSE(played.frames[i].image == played.frames[i - 1].image);
    }
  }
  // Played to its end, the recording shows what the screenshot at the end of the run shows.
  const r50::test::DecodedPng last = r50::test::decodePng(readWholeFile(png));
  ASSERT_TRUE(last.ok) << last.problem;
  std::vector<std::uint32_t> expected(320 * 320);
  for (int i = 0; i < 320 * 320; ++i) {
    const std::uint8_t b = last.rows[i / 2];
    expected[i] = last.palette[i % 2 == 0 ? b >> 4 : b & 0x0F];
  }
  EXPECT_TRUE(played.frames.back().image == expected);
  EXPECT_FALSE(played.frames.front().image == played.frames.back().image);

  // The same run records the same file, byte for byte.
  const std::string again = file("again.gif");
  ASSERT_EQ(r50::test::runProgram("--headless --run-for 10s --record " + again).status, 0);
  EXPECT_TRUE(readWholeFile(gif) == readWholeFile(again));
}

TEST_F(ScreenRecording, ARecordingThatCannotBeWrittenIsRefusedBeforeTheRun) {
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--headless --run-for 1s --record " + file("none/x.gif"), "cannot write"},
      {"--headless --run-for 1s --record " + folder_ + "/", "must end in .gif"},
      {"--headless --run-for 1s --record " + file("x.png"), "must end in .gif"},
      {"--run-for 1s --record " + file("x.gif"), "add --headless"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const r50::test::ProgramRun run = r50::test::runProgram(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace

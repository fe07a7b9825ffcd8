#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/lcd/GifRecorder.h"
#include "host/lcd/GifWriter.h"
#include "host/lcd/LcdImage.h"
#include "tests/host/HandClock.h"
#include "tests/host/lcd/GifReading.h"

namespace r50::lcd {
namespace {

constexpr int kW = GifWriter::kWidth;
constexpr int kH = GifWriter::kHeight;
using Frame = std::vector<std::uint8_t>;  // packed 4-bit LCD frame
using Palette = std::array<std::uint32_t, GifWriter::kLevels>;

// Screen k: a striped background with a block of its own whose place and shade depend on k, so
// screens differ only in part of the picture (as the chart's do) and the GIF carries patches.
Frame screen(int k) {
  Frame f(platform::LcdPanel::kFrameBytes);
  auto set = [&](int x, int y, int v) {
    std::uint8_t& b = f[y * (kW / 2) + x / 2];
    b = x % 2 == 0 ? static_cast<std::uint8_t>((b & 0x0F) | v << 4)
                   : static_cast<std::uint8_t>((b & 0xF0) | v);
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) set(x, y, (x / 8 + y / 16) % 16);
  for (int y = 20 * k; y < 20 * k + 30; ++y)
    for (int x = 15 * k + 3; x < 15 * k + 50; ++x) set(x, y, (k * 5 + 1) % 16);
  return f;
}

Palette grays(int shift) {
  Palette p{};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t g = static_cast<std::uint32_t>(std::min(255, 17 * i + shift));
    p[i] = 0xFF000000u | g << 16 | g << 8 | g;
  }
  return p;
}

std::vector<std::uint32_t> shown(const Frame& f, const Palette& p) {
  std::vector<std::uint32_t> out(kW * kH);
  for (int i = 0; i < kW * kH; ++i) {
    const std::uint8_t b = f[i / 2];
    out[i] = p[i % 2 == 0 ? b >> 4 : b & 0x0F];
  }
  return out;
}

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/r50gif.XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Shown {
  int screen;
  int paletteShift;
  std::uint32_t atMs;
};
struct Expected {
  int screen;
  int paletteShift;
  int delay;
};
struct WriterCase {
  const char* name;
  std::vector<Shown> shown;
  std::uint32_t endMs;
  std::vector<Expected> frames;
};

// Frame timing: the delays, in hundredths, must add up to the recorded time however the frames
// fall, and each frame must show the right screen in the right colours.
TEST(GifWriter, DelaysCarryTheRoundingAndFramesShowTheirScreens) {
  const WriterCase cases[] = {
      // 33 ms apart: rounding each gap alone would give 3 + 3 + 3 + 3 = 12 for 132 ms.
      {"remainder carried",
       {{0, 0, 0}, {1, 0, 33}, {2, 0, 66}, {3, 0, 99}},
       132,
       {{0, 0, 3}, {1, 0, 4}, {2, 0, 3}, {3, 0, 3}}},
      {"repeat merged",
       {{0, 0, 0}, {0, 0, 50}, {0, 0, 90}, {1, 0, 100}},
       200,
       {{0, 0, 10}, {1, 0, 10}}},
      {"replaced within a hundredth",
       {{0, 0, 0}, {1, 0, 100}, {2, 0, 102}},
       200,
       {{0, 0, 10}, {2, 0, 10}}},
      {"back to an earlier screen",
       {{0, 0, 0}, {1, 0, 40}, {0, 0, 80}},
       120,
       {{0, 0, 4}, {1, 0, 4}, {0, 0, 4}}},
      {"colours change, pixels stay", {{2, 0, 0}, {2, 40, 250}}, 500, {{2, 0, 25}, {2, 40, 25}}},
      {"still longer than one delay", {{1, 0, 0}}, 700000, {{1, 0, 65535}, {1, 0, 4465}}},
      {"single short screen", {{3, 0, 0}}, 2, {{3, 0, 0}}},
      {"last screen cut at the end", {{0, 0, 0}, {1, 0, 1000}}, 1003, {{0, 0, 100}}},
  };
  TempFolder folder;
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file("case.gif");
    GifWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, &error)) << error;
    for (const Shown& s : c.shown)
      writer.add(screen(s.screen).data(), grays(s.paletteShift).data(), s.atMs);
    ASSERT_TRUE(writer.finish(c.endMs, &error)) << error;

    const test::PlayedGif gif = test::playGif(path);
    ASSERT_TRUE(gif.ok) << gif.problem;
    EXPECT_EQ(gif.width, kW);
    EXPECT_EQ(gif.height, kH);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.frames.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_EQ(gif.frames[i].delay, c.frames[i].delay);
      EXPECT_TRUE(gif.frames[i].image ==
                  shown(screen(c.frames[i].screen), grays(c.frames[i].paletteShift)));
    }
    EXPECT_EQ(writer.framesWritten(), static_cast<int>(c.frames.size()));
  }
}

TEST(GifWriter, AFileThatCannotBeMadeIsReported) {
  GifWriter writer;
  std::string error;
  EXPECT_FALSE(writer.open("/nonexistent-folder/x.gif", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.gif"), std::string::npos) << error;
}

// The recorder starts with what the screen shows, takes every presented frame (more of them
// than it has buffers) in order, at the time it was presented, and follows the colours the LCD
// shows them in.
TEST(GifRecorder, RecordsTheScreenFromStartToStop) {
  TempFolder folder;
  LcdImage lcd;
  r50::test::HandClock clock(true, 5000);
  lcd.present(screen(0).data());
  std::string error;
  std::unique_ptr<GifRecorder> recorder =
      GifRecorder::start(lcd, clock, folder.file("r.gif"), &error);
  ASSERT_NE(recorder, nullptr) << error;
  const int presented = 3 * GifRecorder::kBuffers;
  for (int k = 1; k <= presented; ++k) {
    clock.now += 50;
    lcd.present(screen(k % 12).data());
  }
  lcd.setBacklight(1);  // shows at the next presentation
  clock.now += 50;
  lcd.present(screen(5).data());
  clock.now += 100;
  ASSERT_TRUE(recorder->stop(&error)) << error;
  // Nothing after the stop reaches the file.
  lcd.present(screen(7).data());

  const test::PlayedGif gif = test::playGif(folder.file("r.gif"));
  ASSERT_TRUE(gif.ok) << gif.problem;
  ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(presented + 2));
  const Palette darkP = LcdImage::buildPalette(10, 10, false);
  const Palette litP = LcdImage::buildPalette(10, 10, true);
  for (int k = 0; k <= presented; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(gif.frames[k].delay, 5);
    EXPECT_TRUE(gif.frames[k].image == shown(screen(k % 12), darkP));
  }
  EXPECT_EQ(gif.frames.back().delay, 10);
  EXPECT_TRUE(gif.frames.back().image == shown(screen(5), litP));
  EXPECT_EQ(gif.totalDelay(), (presented + 1) * 5 + 10);
  EXPECT_EQ(recorder->framesWritten(), presented + 2);
}

}  // namespace
}  // namespace r50::lcd

// A screen checked against a stored picture: compared by the colours shown, so any kind of PNG
// of the screen will do; a mismatch leaves the screen and a picture of the differences beside
// the expected image; an expected image that is missing or not a picture of the screen fails
// the check with a reason and never stops anything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QImage>

#include "host/lcd/LcdPng.h"
#include "host/lcd/PngReader.h"
#include "host/lcd/ScreenCheck.h"
#include "platform/LcdPanel.h"
#include "tests/host/lcd/PngReading.h"

namespace r50::lcd {
namespace {

using ::testing::HasSubstr;
using Panel = platform::LcdPanel;

class ScreenCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/r50-check-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Sixteen grays, and a frame of diagonal stripes that uses them all.
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t v = static_cast<std::uint32_t>(i) * 17;
      palette_[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    frame_.resize(Panel::kFrameBytes);
    for (int y = 0; y < Panel::kHeight; ++y) {
      for (int x = 0; x < Panel::kWidth; ++x) set(x, y, (x + y) / 8 % 16);
    }
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void set(int x, int y, int value) {
    std::uint8_t& pair = frame_[static_cast<std::size_t>(y) * Panel::kBytesPerRow + static_cast<std::size_t>(x / 2)];
    pair = x % 2 == 0 ? static_cast<std::uint8_t>((pair & 0x0F) | value << 4)
                      : static_cast<std::uint8_t>((pair & 0xF0) | value);
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  test::DecodedPng read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return test::decodePng(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
  }
  ScreenCheck check(const std::string& name) const { return checkScreen(frame_.data(), palette_, path(name)); }

  std::string folder_;
  std::uint32_t palette_[16];
  std::vector<std::uint8_t> frame_;
};

TEST_F(ScreenCheckTest, AStoredScreenMatchesItselfAndAnyPngOfTheSameColours) {
  std::string error;
  ASSERT_TRUE(writeExpected(frame_.data(), palette_, path("screen.png"), &error)) << error;
  const ScreenCheck same = check("screen.png");
  EXPECT_EQ(same.outcome, ScreenCheck::Outcome::Matches) << same.problem;
  EXPECT_EQ(same.problem, "");

  // The same screen saved by another program as 8-bit gray: the colours are what count.
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(Panel::kWidth) * Panel::kHeight);
  for (int y = 0; y < Panel::kHeight; ++y) {
    for (int x = 0; x < Panel::kWidth; ++x) gray[static_cast<std::size_t>(y * Panel::kWidth + x)] = static_cast<std::uint8_t>((x + y) / 8 % 16 * 17);
  }
  ASSERT_TRUE(writeFileBytes(path("gray.png"), encodePng(Panel::kWidth, Panel::kHeight, 8, gray.data(), Panel::kWidth), &error));
  EXPECT_EQ(check("gray.png").outcome, ScreenCheck::Outcome::Matches) << check("gray.png").problem;
  // Nothing is written beside a picture that matches.
  EXPECT_FALSE(std::filesystem::exists(path("screen.actual.png")));
  EXPECT_FALSE(std::filesystem::exists(path("screen.diff.png")));

  // The same pixel values in slightly other colours (a contrast change) are another screen.
  std::uint32_t brighter[16];
  for (int i = 0; i < 16; ++i) brighter[i] = palette_[i] ^ 0x000001;
  EXPECT_EQ(checkScreen(frame_.data(), brighter, path("screen.png")).differingPixels, Panel::kWidth * Panel::kHeight);
}

// Whatever program stored the picture and in whatever PNG form (gray or colour, 4 to 16 bits,
// a palette, alpha, the row filters a PNG writer picks), the same colours are the same screen.
TEST_F(ScreenCheckTest, APictureInAnyPngFormMatchesTheScreenItShows) {
  QImage screen(Panel::kWidth, Panel::kHeight, QImage::Format_RGB32);
  for (int y = 0; y < Panel::kHeight; ++y) {
    for (int x = 0; x < Panel::kWidth; ++x) screen.setPixel(x, y, palette_[(x + y) / 8 % 16]);
  }
  const struct {
    const char* name;
    QImage::Format format;
  } forms[] = {{"rgb", QImage::Format_RGB32},         {"argb", QImage::Format_ARGB32},
               {"rgb16", QImage::Format_RGBX64},      {"rgba16", QImage::Format_RGBA64},
               {"gray", QImage::Format_Grayscale8},   {"gray16", QImage::Format_Grayscale16},
               {"indexed", QImage::Format_Indexed8}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string file = std::string(form.name) + ".png";
    ASSERT_TRUE(screen.convertToFormat(form.format).save(QString::fromStdString(path(file)), "PNG"));
    const ScreenCheck result = check(file);
    EXPECT_EQ(result.outcome, ScreenCheck::Outcome::Matches) << result.problem;
    EXPECT_EQ(result.differingPixels, 0);
  }
  // Gray of 4 bits, two pixels a byte, as the unit's own pixel values.
  std::string error;
  ASSERT_TRUE(writeFileBytes(path("gray4.png"), encodePng(Panel::kWidth, Panel::kHeight, 4, frame_.data(), Panel::kBytesPerRow), &error));
  EXPECT_EQ(check("gray4.png").outcome, ScreenCheck::Outcome::Matches) << check("gray4.png").problem;
  // And a form that differs in one pixel differs in that one only.
  QImage touched = screen.convertToFormat(QImage::Format_RGBX64);
  touched.setPixel(200, 100, 0xFF123456);
  ASSERT_TRUE(touched.save(QString::fromStdString(path("touched.png")), "PNG"));
  EXPECT_EQ(check("touched.png").differingPixels, 1);
}

TEST_F(ScreenCheckTest, AMismatchCountsThePixelsAndWritesTheScreenAndTheDifferences) {
  std::string error;
  ASSERT_TRUE(writeExpected(frame_.data(), palette_, path("Chart.PNG"), &error)) << error;
  const std::vector<std::uint8_t> stored = frame_;
  // Three pixels change: the corners that a row or column slip would miss, and one inside.
  const int changed[][2] = {{0, 0}, {319, 319}, {161, 40}};
  for (const auto& p : changed) set(p[0], p[1], 15 - (p[0] + p[1]) / 8 % 16);

  const ScreenCheck differs = check("Chart.PNG");
  EXPECT_EQ(differs.outcome, ScreenCheck::Outcome::Differs);
  EXPECT_EQ(differs.differingPixels, 3);
  EXPECT_THAT(differs.problem, HasSubstr("the screen differs from " + path("Chart.PNG") + " in 3 pixels"));
  EXPECT_THAT(differs.problem, HasSubstr(path("Chart.actual.png")));
  EXPECT_THAT(differs.problem, HasSubstr(path("Chart.diff.png")));

  // The actual picture is the screen as it is now, every pixel.
  const test::DecodedPng actual = read("Chart.actual.png");
  ASSERT_TRUE(actual.ok) << actual.problem;
  EXPECT_TRUE(actual.rows == frame_);
  EXPECT_NE(actual.rows, stored);

  // The diff: exactly the changed pixels in the mark colour, the rest the screen in gray.
  const test::DecodedPng diff = read("Chart.diff.png");
  ASSERT_TRUE(diff.ok) << diff.problem;
  ASSERT_EQ(diff.width, 320u);
  ASSERT_EQ(diff.bitDepth, 8);
  std::vector<std::pair<int, int>> marked;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint32_t colour = diff.palette.at(diff.rows[static_cast<std::size_t>(y * 320 + x)]);
      const bool red = colour == 0xFFFF0000u;
      if (red) {
        marked.emplace_back(x, y);
      } else {
        EXPECT_EQ(colour >> 16 & 0xFF, colour & 0xFF) << x << "," << y << " is not gray";
      }
    }
  }
  EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{0, 0}, {161, 40}, {319, 319}}));
}

TEST_F(ScreenCheckTest, AnExpectedImageThatIsNoPictureOfTheScreenFailsWithItsReason) {
  std::string error;
  const std::vector<std::uint8_t> small(10 * 10, 0x80);
  ASSERT_TRUE(writeFileBytes(path("small.png"), encodePng(10, 10, 8, small.data(), 10), &error));
  const std::vector<std::uint8_t> tall(320 * 640, 0x80);
  ASSERT_TRUE(writeFileBytes(path("tall.png"), encodePng(320, 640, 8, tall.data(), 320), &error));
  std::ofstream(path("text.png")) << "not a picture";
  std::vector<std::uint8_t> cut = encodeLcdPng(frame_.data(), palette_);
  cut.resize(cut.size() / 2);
  ASSERT_TRUE(writeFileBytes(path("cut.png"), cut, &error));
  std::vector<std::uint8_t> damaged = encodeLcdPng(frame_.data(), palette_);
  damaged[damaged.size() - 20] ^= 0x40;  // inside the image data
  ASSERT_TRUE(writeFileBytes(path("damaged.png"), damaged, &error));
  // The header's interlace byte set, its checksum made to fit.
  std::vector<std::uint8_t> interlaced = encodeLcdPng(frame_.data(), palette_);
  interlaced[28] = 1;
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), &interlaced[12], 17);
  for (int i = 0; i < 4; ++i) interlaced[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  ASSERT_TRUE(writeFileBytes(path("interlaced.png"), interlaced, &error));
  std::filesystem::create_directory(path("folder.png"));
  ASSERT_EQ(mkfifo(path("pipe.png").c_str(), 0600), 0);

  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"missing.png", "No such file or directory"},
      {"small.png", "it is 10 x 10 pixels, not 320 x 320"},
      {"tall.png", "it is 320 x 640 pixels, not 320 x 320"},
      {"text.png", "it is not a PNG picture"},
      {"cut.png", "it is cut short"},
      {"damaged.png", "it is damaged (a chunk's checksum does not match)"},
      {"interlaced.png", "it is an interlaced PNG; save it without interlacing"},
      {"folder.png", "it is not an ordinary file"},
      {"pipe.png", "it is not an ordinary file"},  // and the check does not wait on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenCheck result = check(c.name);
    EXPECT_EQ(result.outcome, ScreenCheck::Outcome::NoExpected);
    EXPECT_THAT(result.problem, HasSubstr("cannot use expected image " + path(c.name) + ": " + c.reason));
    // The screen is still written, to look at or to take as the expected image.
    const std::string actual = actualFileFor(path(c.name));
    EXPECT_THAT(result.problem, HasSubstr("the screen is in " + actual));
    EXPECT_TRUE(read(actual.substr(folder_.size() + 1)).rows == frame_);
  }
}

// An expected image is outside data: damage anywhere in it, even with the chunk checksums made to
// fit, gives a picture of the asked size or a reason, never a fault.
TEST_F(ScreenCheckTest, DamagedPicturesAreRefusedOrReadButNeverOverrun) {
  const std::vector<std::uint8_t> good = encodeLcdPng(frame_.data(), palette_);
  // The chunks' places: each starts with its length at `at`.
  std::vector<std::pair<std::size_t, std::size_t>> chunks;  // {start of data, length}
  for (std::size_t at = 8; at + 12 <= good.size();) {
    const std::size_t length = std::size_t{good[at]} << 24 | std::size_t{good[at + 1]} << 16 | std::size_t{good[at + 2]} << 8 | good[at + 3];
    chunks.emplace_back(at + 8, length);
    at += 12 + length;
  }
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes = good;
    const auto& [start, length] = chunks[next() % chunks.size()];
    if (length == 0) continue;
    // One to three bytes of the chunk's data changed, then its checksum made to fit again.
    for (int k = 0, n = 1 + static_cast<int>(next() % 3); k < n; ++k) {
      bytes[start + next() % length] = static_cast<std::uint8_t>(next());
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &bytes[start - 4], static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i) bytes[start + length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    // Sometimes cut short as well.
    if (next() % 4 == 0) bytes.resize(next() % bytes.size());
    const PngPicture picture = readPng(bytes.data(), bytes.size(), 320, 320);
    if (picture.problem.empty()) {
      EXPECT_EQ(picture.rgb.size(), 320u * 320u);
    } else {
      EXPECT_TRUE(picture.rgb.empty());
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace r50::lcd

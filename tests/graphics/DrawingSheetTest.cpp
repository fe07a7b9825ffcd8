// The drawing sheet: every box style, line style and circle style, triangles, stored images and
// an angle disc on one 320 x 320 screen, presented to the LCD image and written as a PNG
// (drawing-sheet.png in the test's temporary folder, or in $R50_SHEET_DIR when set) so the
// sheet can be made again and looked at. The frame's checksum guards it against change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Checksums.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "host/lcd/LcdImage.h"

namespace r50 {
namespace {

// Gray level g through the pixel map table.
ColourIndex gray(int g) { return static_cast<ColourIndex>(16 + g); }

void drawSheet(GraphicsRegistry& registry, Canvas& canvas) {
  canvas.setColourIndex(SlotFill, gray(12));
  canvas.box(0, 0, 319, 319, BoxFill);
  canvas.setColourIndex(SlotPen, gray(0));
  canvas.setColourIndex(SlotBevelDark, gray(3));
  canvas.setColourIndex(SlotBevelLight, gray(13));
  canvas.setColourIndex(SlotBevelShadow, gray(7));
  canvas.setColourIndex(SlotBevelHighlight, gray(15));
  canvas.setColourIndex(SlotFillAlternate, gray(9));
  canvas.setColourIndex(SlotFillAlternate2, gray(5));
  canvas.setColourIndex(SlotOutline, gray(15));

  // Box styles 0..25, seven to a row, with a checker pattern for style 12: gray 2 is pixel value 2,
  // the code of the first colour, so the checker shows in the pen's black.
  registry.resizeGroup(9, 4, 1);
  const std::uint8_t checker[] = {gray(2), 255, 255, gray(2)};
  registry.storeByteImage(9, 0, ByteImage{checker, 2, 2}, 0);
  canvas.selectImageGroup(9);
  canvas.setPattern(0);
  canvas.setColourIndex(SlotFill, gray(11));
  for (int style = 0; style < kBoxStyles; ++style) {
    const int x = 6 + (style % 7) * 44, y = 6 + (style / 7) * 30;
    canvas.box(x, y, x + 39, y + 23, style);
  }

  // Line styles 0..4, each in a cell of its own that is also its clip rectangle.
  for (int style = 0; style < 5; ++style) {
    const int x = 6 + style * 62, y = 128;
    canvas.setClip(0, 0, 319, 319);
    canvas.box(x, y, x + 55, y + 55, BoxFrame);
    canvas.setClip(x + 1, y + 1, x + 54, y + 54);
    canvas.line(x - 10, y + 40, x + 70, y + 12, style, true);
    canvas.line(x + 8, y + 50, x + 30, y + 4, style == 3 || style == 4 ? 0 : style, true);
  }
  canvas.setClip(0, 0, 319, 319);

  // Circle styles 0..4; the outside style fills its cell around the circle.
  canvas.setColourIndex(SlotFill, gray(9));
  for (int style = 0; style < 5; ++style) {
    const int x = 6 + style * 62, y = 192;
    canvas.box(x, y, x + 55, y + 55, BoxFrame);
    canvas.setClip(x + 1, y + 1, x + 54, y + 54);
    canvas.circle(x + 28, y + 28, 20, style);
    canvas.setClip(0, 0, 319, 319);
  }

  // Triangles: outlined, filled, and the same arrow turned in steps of 45 degrees.
  canvas.setColourIndex(SlotFill, gray(6));
  const Point outline[3] = {{8, 300}, {40, 256}, {56, 312}};
  canvas.triangle(outline, 0, 0, {}, 0);
  const Point filled[3] = {{64, 312}, {80, 258}, {104, 300}};
  canvas.triangle(filled, 1, 0, {}, 0);
  const Point arrow[3] = {{14, 0}, {-8, -7}, {-8, 7}};
  for (int k = 0; k < 4; ++k) canvas.triangle(arrow, 1, k * 45, {124 + k * 22, 272}, 1);
  canvas.triangle(arrow, 1, 180, {146, 300}, 2);

  // Stored images: a ColourId picture with code 2 and 3 pixels, drawn plain, with its hotspot,
  // with an outline and wrapped; a round byte-image dot.
  const std::uint8_t T = 0, K = 7;
  // clang-format off
  const std::uint8_t ship[] = {
      T, T, T, K, T, T, T, T, T,
      T, T, T, K, K, T, T, T, T,
      T, T, T, K, K, K, T, T, T,
      T, T, T, K, T, T, T, T, T,
      K, K, K, K, K, K, K, K, K,
      T, K, K, K, K, K, K, K, T,
      T, T, K, K, K, K, K, T, T,
  };
  // clang-format on
  registry.storeImage(9, 1, ByteImage{ship, 9, 7}, 4 | 3 << 16);
  const std::uint8_t dot[] = {255, 0, 0, 255, 0, 15, 7, 0, 0, 7, 15, 0, 255, 0, 0, 255};
  registry.storeByteImage(9, 2, ByteImage{dot, 4, 4}, 0);
  registry.setAlias(9, 2, 10000);
  canvas.drawImage(190, 260, 1, false, false);
  canvas.drawImage(220, 266, 1, true, true);
  canvas.drawImage(240, 262, 10000, false, false);
  canvas.drawImage(250, 262, 2, false, true);
  canvas.setColourIndex(SlotPen, gray(15));
  canvas.drawImage(190, 280, 1, false, true);
  canvas.setColourIndex(SlotPen, gray(0));

  // An angle disc: each pixel's gray follows its angle around the centre.
  constexpr int r = 22, period = 32;
  std::vector<std::uint8_t> disc(r * r, 255);
  for (int i = 0; i < r; ++i) {
    for (int j = 0; j < r; ++j) {
      const double dy = r - i - 0.5, dx = j;
      if (dx * dx + dy * dy > r * r) continue;
      const double angle = std::atan2(dx, dy);  // 0 at the top, a quarter at the right
      disc[static_cast<std::size_t>(i * r + j)] = static_cast<std::uint8_t>(angle / (2 * 3.14159265) * period);
    }
  }
  ColourIndex wheel[period + 1];
  for (int v = 0; v <= period; ++v) wheel[v] = gray(v * 15 / period);
  canvas.drawAngleDisc(290, 282, disc.data(), r, wheel, period);
}

TEST(DrawingSheetTest, EveryStyleOnOneScreen) {
  lcd::LcdImage lcd;
  lcd.setBacklight(1);
  GraphicsRegistry registry(&lcd);
  SurfaceHandle screen;
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceLcdPixels, screen), 0u);
  Canvas canvas(screen, &registry);
  drawSheet(registry, canvas);
  ASSERT_EQ(registry.presentSurface(screen), 0u);

  const char* folder = std::getenv("R50_SHEET_DIR");
  const std::string path = std::string(folder != nullptr ? folder : ::testing::TempDir()) + "/drawing-sheet.png";
  std::string error;
  ASSERT_TRUE(lcd.writePng(path, &error)) << error;
  std::printf("drawing sheet: %s\n", path.c_str());

  std::vector<std::uint8_t> frame(lcd::LcdImage::kFrameBytes);
  lcd.snapshot(frame.data(), nullptr);
  EXPECT_EQ(crc16(frame.data(), static_cast<std::int32_t>(frame.size())), 12275u)
      << "the sheet changed; look at " << path;
}

}  // namespace
}  // namespace r50

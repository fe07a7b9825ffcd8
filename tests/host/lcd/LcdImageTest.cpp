#include "host/lcd/LcdImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/host/lcd/PngReading.h"

// Host allocations made by the thread that asks for them to be counted, for checking that a
// path the firmware's tasks take never calls the host's allocator. The count covers this test
// program's operator new; everything else it allocates goes on as before.
namespace {
thread_local bool countingAllocations = false;
thread_local int hostAllocations = 0;

void* countedAllocation(std::size_t size) {
  if (countingAllocations) ++hostAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every replaceable form, so that whatever the program (Qt included) allocates with one form and
// frees with another meets the same allocator.
namespace {
void* countedAligned(std::size_t size, std::align_val_t alignment) {
  if (countingAllocations) ++hostAllocations;
  const std::size_t align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return countedAllocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return countedAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return countedAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace r50::lcd {
namespace {

constexpr int kFrame = LcdImage::kFrameBytes;

struct ShadeCase {
  int level, contrast, brightness;
  bool backlight;
  int expected;
};

TEST(LcdPaletteTest, ContrastAndLightCurve) {
  const ShadeCase cases[] = {
      {0x77, 10, 10, false, 25},    // (119 - 128) * 16 / 20 + 128 = 121, then - 96
      {0x22, 14, 10, true, 34},     // contrast 14 leaves the level; light at 10 adds nothing
      {0x22, 0, 10, true, 100},     // -564 / 20 truncates to -28
      {0x00, 0, 10, true, 0},       // black stays black at any contrast
      {0xFF, 0, 10, true, 255},     // white stays white
      {0xFF, 40, 10, true, 255},    // and is only clamped
      {0xEE, 40, 10, true, 255},    // a curve above white clamps
      {0x11, 40, 10, true, 0},      // and below black
      {0xFF, 10, 0, true, 191},     // brightness 0 with the light on: - 64
      {0x88, 10, 15, true, 166},    // (136 - 128) * 16 / 20 + 128 = 134, + 96 - 64
      {0x55, 10, 10, false, 0},     // light off: under 96 after the curve is black
      {0xFF, 10, 99, false, 159},   // light off ignores brightness
  };
  for (const ShadeCase& c : cases) {
    EXPECT_EQ(LcdImage::shade(c.level, c.contrast, c.brightness, c.backlight), c.expected)
        << "level " << c.level << " contrast " << c.contrast << " brightness " << c.brightness
        << " light " << c.backlight;
  }
}

TEST(LcdPaletteTest, SixteenGraysThroughTheCurve) {
  auto palette = LcdImage::buildPalette(14, 10, true);
  for (int i = 0; i < 16; ++i) {
    std::uint32_t g = LcdImage::shade(17 * i, 14, 10, true);
    EXPECT_EQ(palette[i], 0xFF000000u | g << 16 | g << 8 | g) << i;
  }
}

TEST(LcdImageTest, NewImageIsBlackWithHeaderAndInitialPalette) {
  LcdImage lcd;
  const std::uint8_t* block = lcd.block();
  auto le32 = [&](int at) {
    return static_cast<std::int32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                      static_cast<std::uint32_t>(block[at + 3]) << 24);
  };
  EXPECT_EQ(le32(0), 40);
  EXPECT_EQ(le32(4), 320);
  EXPECT_EQ(le32(8), -320);
  EXPECT_EQ(block[14], 4);
  EXPECT_EQ(le32(32), 16);
  // Entry 7 ({blue, green, red, 0}) at the initial settings: 0x77 shows as 25.
  EXPECT_EQ(le32(40 + 4 * 7), 25 | 25 << 8 | 25 << 16);
  EXPECT_EQ(lcd.pixelBuffer(), block + LcdImage::kPixelOffset);

  std::vector<std::uint8_t> pixels(kFrame, 0xAA);
  std::uint32_t palette[16];
  lcd.snapshot(pixels.data(), palette);
  EXPECT_EQ(pixels, std::vector<std::uint8_t>(kFrame, 0));
  EXPECT_EQ(palette[7], 0xFF191919u);
}

TEST(LcdImageTest, PresentCopiesAFrameAndAsksForARepaint) {
  LcdImage lcd;
  int repaints = 0;
  // The listener runs outside the LCD lock: taking a snapshot from it must not block.
  std::vector<std::uint8_t> seen(kFrame);
  lcd.setRepaintListener([&] {
    ++repaints;
    lcd.snapshot(seen.data(), nullptr);
  });
  std::vector<std::uint8_t> frame(kFrame);
  for (int i = 0; i < kFrame; ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
  lcd.present(frame.data());
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(seen, frame);

  // Drawing into the image's own pixel area and presenting it shows the drawing.
  lcd.pixelBuffer()[100] = 0x5A;
  lcd.present(lcd.pixelBuffer());
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(seen[100], 0x5A);
}

TEST(LcdImageTest, ContrastChangesColoursNotPixels) {
  LcdImage lcd;
  std::vector<std::uint8_t> frame(kFrame, 0x27);
  lcd.present(frame.data());
  int repaints = 0;
  lcd.setRepaintListener([&] { ++repaints; });
  lcd.setBacklight(1);
  lcd.setContrast(0);
  std::vector<std::uint8_t> pixels(kFrame);
  std::uint32_t palette[16];
  lcd.snapshot(pixels.data(), palette);
  EXPECT_EQ(pixels, frame);
  EXPECT_EQ(palette[2], 0xFF646464u);  // 0x22 at contrast 0 shows as 100
  EXPECT_EQ(repaints, 0);              // seen at the next repaint, none is forced
  EXPECT_EQ(lcd.contrast(), 0);
  EXPECT_TRUE(lcd.backlight());
}

TEST(LcdImageTest, ScreenCopyHoldsTheContentBeforeTheNextPresentation) {
  LcdImage lcd;
  std::vector<std::uint8_t> first(kFrame, 0x11), second(kFrame, 0x22);
  lcd.present(first.data());
  int copies = 0;
  std::vector<std::uint8_t> copied;
  std::uint32_t copiedPalette[16] = {};
  lcd.setCopyHandler([&](const std::uint8_t* pixels, const std::uint32_t* palette) {
    ++copies;
    copied.assign(pixels, pixels + kFrame);
    std::copy(palette, palette + 16, copiedPalette);
  });
  lcd.requestCopy();
  EXPECT_EQ(copies, 0);  // nothing until a presentation
  lcd.present(second.data());
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(copied, first);
  EXPECT_EQ(copiedPalette[7], 0xFF191919u);
  lcd.present(first.data());
  EXPECT_EQ(copies, 1);  // served once
}

// A presentation runs on the firmware's Graphics task: with a Screen Copy pending it takes the
// copy into a buffer it already has, never one from the host's allocator.
TEST(LcdImageTest, AScreenCopyTakesNoMemoryFromTheHost) {
  LcdImage lcd;
  std::vector<std::uint8_t> first(kFrame, 0x11), second(kFrame, 0x22);
  std::vector<std::uint8_t> copied(kFrame);
  lcd.setCopyHandler([&](const std::uint8_t* pixels, const std::uint32_t*) {
    std::copy(pixels, pixels + kFrame, copied.begin());
  });
  for (const auto* frame : {&first, &second, &first}) {
    lcd.requestCopy();
    countingAllocations = true;
    hostAllocations = 0;
    lcd.present(frame->data());
    countingAllocations = false;
    EXPECT_EQ(hostAllocations, 0);
  }
  EXPECT_EQ(copied, second) << "the last copy holds the frame shown before the last presentation";
}

TEST(LcdImageTest, PngHoldsEveryPixelAndTheCurrentPalette) {
  LcdImage lcd;
  std::vector<std::uint8_t> frame(kFrame);
  for (int i = 0; i < kFrame; ++i) frame[i] = static_cast<std::uint8_t>((i / 160 + i) * 13);
  lcd.present(frame.data());
  lcd.setBacklight(1);
  test::DecodedPng png = test::decodePng(lcd.pngBytes());
  ASSERT_TRUE(png.ok) << png.problem;
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 320u);
  EXPECT_EQ(png.bitDepth, 4);
  EXPECT_EQ(png.colourType, 3);
  EXPECT_EQ(png.rows, frame);
  auto expected = LcdImage::buildPalette(10, 10, true);
  EXPECT_EQ(png.palette, std::vector<std::uint32_t>(expected.begin(), expected.end()));
}

TEST(LcdImageTest, WritePngReportsAFileItCannotCreate) {
  LcdImage lcd;
  std::string error;
  EXPECT_FALSE(lcd.writePng("/nonexistent-folder/screen.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/screen.png"), std::string::npos) << error;

  std::string path = ::testing::TempDir() + "lcd-image-test.png";
  ASSERT_TRUE(lcd.writePng(path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, lcd.pngBytes());
  std::remove(path.c_str());
}

// A repaint on another thread never sees a palette half of one setting and half of another.
TEST(LcdImageTest, PaletteRebuildNeverTearsARepaint) {
  LcdImage lcd;
  lcd.setBacklight(1);
  const auto low = LcdImage::buildPalette(0, 10, true);
  const auto high = LcdImage::buildPalette(30, 10, true);
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (int i = 0; i < 20000; ++i) lcd.setContrast(i % 2 == 0 ? 0 : 30);
    stop = true;
  });
  int torn = 0;
  std::array<std::uint32_t, 16> palette{};
  while (!stop) {
    lcd.snapshot(nullptr, palette.data());
    if (palette != low && palette != high && palette != LcdImage::buildPalette(10, 10, true)) ++torn;
  }
  changer.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace r50::lcd

/*
 * Checks PixelMap's layout of two 4-bit pixels per byte, even x in the high nibble, with rows
 * rounded up to whole bytes. Also checks its memory sizes, with and without a mask, and that a
 * zero or negative size gives no map.
 */
#include "graphics/PixelMap.h"

#include <gtest/gtest.h>

namespace r50 {
namespace {

TEST(PixelMapTest, RowsRoundOddWidthsUpAndPackEvenXHigh) {
  struct Case {
    int width;
    std::uint32_t bytesPerRow;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{5, 3}, Case{320, 160}}) {
    PixelMap map = PixelMap::make(c.width, 2);
    ASSERT_TRUE(map.valid()) << c.width;
    EXPECT_EQ(map.bytesPerRow(), c.bytesPerRow) << c.width;
    EXPECT_EQ(map.nibblesPerRow(), 2 * c.bytesPerRow) << c.width;
  }
  PixelMap map = PixelMap::make(5, 2);
  map.setPixel(0, 1, 0xA);
  map.setPixel(1, 1, 0x3);
  map.setPixel(4, 1, 0x7);
  // 5 pixels need 3 bytes, so row 1 starts at byte 3. Pixel 0 is high and pixel 1 low, giving
  // 0xA3.
  EXPECT_EQ(map.bytes()[3], 0xA3);  // row 1 starts 3 bytes in
  EXPECT_EQ(map.bytes()[5], 0x70);  // the last pixel of an odd row is a high nibble
  EXPECT_EQ(map.pixel(4, 1), 7);
}

TEST(PixelMapTest, BookkeepingSizes) {
  EXPECT_EQ(PixelMap::memoryBytesFor(320, 320, false), 51200u);
  EXPECT_EQ(PixelMap::memoryBytesFor(10, 4, true), 20u + (10 + 31) * 4 / 32);
  EXPECT_EQ(PixelMap::memoryBytesFor(0, 4, false), 0u);
  EXPECT_FALSE(PixelMap::make(0, 4).valid());
  EXPECT_FALSE(PixelMap::makeShared(3, -1));
}

}  // namespace
}  // namespace r50

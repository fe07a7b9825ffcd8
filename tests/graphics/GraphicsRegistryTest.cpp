/*
 * Checks GraphicsRegistry against a RecordingPanel that records what the registry sends to the
 * LCD. The areas covered are the surface byte budget and the screen buffer, presentation, image
 * groups and aliases, and colour mapping through palettes. The rest are stored images rendered and
 * shared per palette, display settings and the light, and Canvas drawing of stored images. Each
 * test gets a fresh panel and registry from the fixture.
 */
#include "graphics/GraphicsRegistry.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/Canvas.h"
#include "platform/LcdPanel.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::gridOf;
using test::rows;

// Records what the registry hands to the display.
class RecordingPanel final : public platform::LcdPanel {
 public:
  std::uint8_t* pixelBuffer() override { return own.data(); }
  void present(const std::uint8_t* frame) override {
    ++presentations;
    // Only the pointer is kept, so tests compare which buffer was presented, not its contents.
    lastFrame = frame;
  }
  void sync() override {}
  void setContrast(std::int16_t c) override { contrast = c; }
  void setBrightness(std::int16_t b) override { brightness = b; }
  // Every call is appended, so tests can check both the order of switches and that no call
  // happened.
  void setBacklight(std::uint8_t on) override { backlight.push_back(on); }

  std::vector<std::uint8_t> own = std::vector<std::uint8_t>(kFrameBytes);
  int presentations = 0;
  const std::uint8_t* lastFrame = nullptr;
  // -1 means the registry never set the value.
  int contrast = -1, brightness = -1;
  std::vector<int> backlight;
};

class GraphicsRegistryTest : public ::testing::Test {
 protected:
  RecordingPanel panel;
  // Declared after panel, so panel already exists when its address is handed to the registry.
  GraphicsRegistry registry{&panel};
};

TEST_F(GraphicsRegistryTest, SurfacesWithinTheBudget) {
  SurfaceHandle s;
  EXPECT_EQ(registry.createSurface(0, 5, false, SurfaceOwnMemory, s), 1u);
  EXPECT_FALSE(s);
  EXPECT_EQ(registry.createSurface(5, -1, false, SurfaceOwnMemory, s), 1u);

  // Exactly the whole budget is allowed; one byte more is not.
  SurfaceHandle big;
  ASSERT_EQ(registry.createSurface(2048, 2187, false, SurfaceOwnMemory, big), 0u);
  EXPECT_EQ(registry.surfaceBytes(), SurfaceBudget::kLimitBytes);
  // Even a 2 × 1 surface needs one byte, which the full budget can't give.
  EXPECT_EQ(registry.createSurface(2, 1, false, SurfaceOwnMemory, s), 1u);
  EXPECT_FALSE(s);
  // The LCD's own pixels cost nothing.
  SurfaceHandle lcd;
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceLcdPixels, lcd), 0u);
  EXPECT_EQ(lcd->pixels().bytes(), panel.own.data());
  // Letting go gives the bytes back.
  big.reset();
  EXPECT_EQ(registry.surfaceBytes(), 0u);
  ASSERT_EQ(registry.createSurface(10, 4, true, SurfaceOwnMemory, s), 0u);
  // 10 pixels take 5 bytes per row, so 20 bytes over 4 rows. The mask term adds (10 + 31) × 4 / 32
  // = 5 more.
  EXPECT_EQ(s->memoryBytes(), 20u + (10 + 31) * 4 / 32);
  EXPECT_TRUE(s->hasMask());
  // 10 mask bits fit in one 32-bit word per row.
  EXPECT_EQ(s->maskWordsPerRow(), 1u);
  // The clip starts as the whole surface, with inclusive corners (0, 0) and (9, 3).
  EXPECT_EQ(s->clip(), (Rect{0, 0, 9, 3}));

  std::int16_t w = 0, h = 0;
  EXPECT_EQ(registry.surfaceSize(s, w, h), 0u);
  EXPECT_EQ(w, 10);
  // An empty handle returns 1 and sets both outputs to -1.
  EXPECT_EQ(registry.surfaceSize(SurfaceHandle(), w, h), 1u);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

TEST_F(GraphicsRegistryTest, TheScreenBufferGoesToOneSurfaceAtATime) {
  SurfaceHandle first, second;
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceScreen, first), 0u);
  // 320 × 320 pixels at two per byte.
  EXPECT_EQ(first->memoryBytes(), 51200u);
  EXPECT_TRUE(registry.budget().screenInUse());
  // A second screen Surface gets memory of its own.
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceScreen, second), 0u);
  EXPECT_NE(first->pixels().bytes(), second->pixels().bytes());
  first.reset();
  // Releasing first frees the screen buffer even though second lives on, so second never held it.
  EXPECT_FALSE(registry.budget().screenInUse());

  // Presenting shows a whole screen frame only.
  EXPECT_EQ(registry.presentSurface(second), 0u);
  EXPECT_EQ(panel.presentations, 1);
  // The panel gets the surface's own pixel pointer.
  EXPECT_EQ(panel.lastFrame, second->pixels().bytes());
  SurfaceHandle small;
  registry.createSurface(32, 32, false, SurfaceOwnMemory, small);
  // A 32 × 32 surface isn't a whole frame, so presenting it returns 1 and never reaches the panel.
  EXPECT_EQ(registry.presentSurface(small), 1u);
  EXPECT_EQ(panel.presentations, 1);

  ScreenInfo info;
  registry.screenInfo(info);
  EXPECT_EQ(info.grayLevels, 16);
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.layoutA, 20);
  EXPECT_EQ(info.layoutB, 10);
  EXPECT_EQ(info.scale, 1.0);
}

TEST_F(GraphicsRegistryTest, GroupsAndAliases) {
  // An out-of-range group number is rejected with 2, and setAlias on group -1 with 3.
  EXPECT_EQ(registry.resizeGroup(100, 4, 4), 2u);
  EXPECT_EQ(registry.setAlias(-1, 0, 10000), 3u);
  // Group 3 gets 4 slots and 2 aliases. Aliases are numbered from 10000, so the valid ids are
  // 10000 and 10001.
  ASSERT_EQ(registry.resizeGroup(3, 4, 2), 0u);
  EXPECT_EQ(registry.setAlias(3, 2, 10001), 0u);
  EXPECT_EQ(registry.setAlias(3, 1, 10002), 1u);  // 10000 + aliasCount is out of range
  // 9999 is below the first alias number.
  EXPECT_EQ(registry.setAlias(3, 1, 9999), 1u);
  const ImageGroup* group = registry.group(3);
  EXPECT_EQ(group->slotOf(10001), 2);
  EXPECT_EQ(group->slotOf(10002), -1);
  // A plain slot number is not an alias id.
  EXPECT_EQ(group->slotOf(4), -1);
  // Resizing never shrinks and keeps what is there.
  ASSERT_EQ(registry.resizeGroup(3, 2, 6), 0u);
  EXPECT_EQ(group->count(), 4);
  EXPECT_EQ(group->aliasCount(), 6);
  EXPECT_EQ(group->slotOf(10001), 2);
  // The group pointer stays valid after clearing, but its slots and alias mapping are gone.
  EXPECT_EQ(registry.clearGroup(3), 0u);
  EXPECT_EQ(group->count(), 0);
  EXPECT_EQ(group->slotOf(10001), -1);
}

TEST_F(GraphicsRegistryTest, ColoursThroughPaletteAndPixelMap) {
  ColourIndex index = 99;
  for (int palette = 0; palette < 4; ++palette) {
    registry.applyDisplaySettings(DisplaySettings{10, 10, palette, 30});
    registry.colourOfId(0, index);
    EXPECT_EQ(index, 255) << palette;
    EXPECT_EQ(registry.pixelOfId(0), CodeTransparent) << palette;
  }
  // Palette 3 from the loop's last pass is still applied. Ids 99 and -1 both yield index 0.
  registry.colourOfId(99, index);
  EXPECT_EQ(index, 0);
  registry.colourOfId(-1, index);
  EXPECT_EQ(index, 0);
  // The pixel map table.
  const std::pair<int, int> table[] = {{0, 0}, {7, 11}, {8, 4}, {15, 15}, {16, 0}, {31, 15},
                                       {20, 4}, {253, 3}, {254, 2}, {255, 1}, {100, 0}};
  // Indexes 16..31 map to index minus 16 (16 → 0, 20 → 4, 31 → 15). 253..255 map to 3, 2, 1, and
  // an unset index such as 100 maps to 0.
  for (auto [colourIndex, pixel] : table) {
    EXPECT_EQ(registry.pixelOfIndex(static_cast<ColourIndex>(colourIndex)), pixel) << colourIndex;
  }
  // After setGray, index 100 maps to the gray's high nibble 0xA. grayOf returns 0xA0, the high
  // nibble with the low one cleared.
  registry.setGray(100, 0xA7);
  EXPECT_EQ(registry.pixelOfIndex(100), 0xA);
  std::uint8_t r = 0, g = 0, b = 0;
  registry.grayOf(100, r, g, b);
  EXPECT_EQ(r, 0xA0);
  EXPECT_EQ(b, 0xA0);

  // The custom palette takes at most 99 entries.
  std::vector<std::uint8_t> custom(120, 8);
  custom[98] = 15;
  custom[99] = 7;
  registry.setCustomPalette(custom.data(), custom.size());
  // Palette 3 is the one built from the custom table: id 98 takes the 15 written there, and id 5
  // takes the default 8.
  registry.applyDisplaySettings(DisplaySettings{10, 10, 3, 30});
  registry.colourOfId(98, index);
  EXPECT_EQ(index, 15);
  registry.colourOfId(5, index);
  EXPECT_EQ(index, 8);
}

TEST_F(GraphicsRegistryTest, StoredImagesRenderForThePaletteAndShareIdenticalPixels) {
  // Group 0 gets 3 slots and group 7 gets 2, neither with aliases.
  registry.resizeGroup(0, 3, 0);
  registry.resizeGroup(7, 2, 0);
  // ColourIds: 0 transparent, 7 text (black in Normal, white at night).
  const std::uint8_t ids[] = {0, 7, 7, 0, 7, 0};
  EXPECT_EQ(registry.storeImage(0, 0, ByteImage{ids, 3, 2}, 0x00020001), 0u);
  SharedHandle<PixelMap> image;
  registry.getImage(0, 0, image);
  ASSERT_TRUE(image);
  // 3 pixels round up to 2 bytes per row.
  EXPECT_EQ(image->bytesPerRow(), 2u);
  EXPECT_EQ(image->bytes()[0], 0x10);  // transparent, black
  EXPECT_EQ(image->bytes()[1], 0x00);  // black, and the low nibble of an odd row left 0
  EXPECT_EQ(image->bytes()[2], 0x10);  // transparent, black, transparent
  EXPECT_EQ(image->bytes()[3], 0x10);

  // The same picture stored elsewhere: every slot holding it now shares the new pixels.
  EXPECT_EQ(registry.storeImage(7, 1, ByteImage{ids, 3, 2}, 0), 0u);
  SharedHandle<PixelMap> copy;
  registry.getImage(7, 1, copy);
  registry.getImage(0, 0, image);
  EXPECT_EQ(copy.get(), image.get());

  // Byte images are converted once; 0 x 5 changes nothing.
  const std::uint8_t indexes[] = {255, 15, 7, 8};
  EXPECT_EQ(registry.storeByteImage(0, 1, ByteImage{indexes, 2, 2}, 0), 0u);
  // A 0 × 5 image has no pixels: the call succeeds and the 2 × 2 image stays, as imageSize shows.
  EXPECT_EQ(registry.storeByteImage(0, 1, ByteImage{indexes, 0, 5}, 0), 0u);
  std::int16_t w = 0, h = 0;
  registry.imageSize(0, 1, w, h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  SharedHandle<PixelMap> bytesImage;
  registry.getImage(0, 1, bytesImage);
  // Indexes 255, 15, 7, 8 map to pixels 1, 15, 11, 4 by the table above. Packed two per byte with
  // even x high, that gives 0x1F and 0xB4.
  EXPECT_EQ(bytesImage->bytes()[0], 0x1F);
  EXPECT_EQ(bytesImage->bytes()[1], 0xB4);
  // Slot 3 is past group 0's 3 slots, giving 1. Group 100 is out of range, giving 2.
  EXPECT_EQ(registry.storeByteImage(0, 3, ByteImage{indexes, 2, 2}, 0), 1u);
  EXPECT_EQ(registry.storeImage(100, 0, ByteImage{ids, 3, 2}, 0), 2u);

  // Another palette renders every image with a source again; the same palette renders nothing.
  registry.applyDisplaySettings(DisplaySettings{10, 10, 0, 30});
  SharedHandle<PixelMap> same;
  registry.getImage(0, 0, same);
  EXPECT_EQ(same.get(), image.get());
  registry.applyDisplaySettings(DisplaySettings{10, 10, 2, 30});
  SharedHandle<PixelMap> night, nightBytes;
  registry.getImage(0, 0, night);
  registry.getImage(0, 1, nightBytes);
  EXPECT_NE(night.get(), image.get());
  EXPECT_EQ(night->bytes()[0], 0x1F);  // text is white at night
  EXPECT_EQ(nightBytes.get(), bytesImage.get());
}

TEST_F(GraphicsRegistryTest, DisplaySettingsReachTheLcdAndTheLight) {
  // Contrast and brightness pass straight to the panel.
  registry.applyDisplaySettings(DisplaySettings{14, 10, 0, 30});
  EXPECT_EQ(panel.contrast, 14);
  EXPECT_EQ(panel.brightness, 10);
  EXPECT_TRUE(panel.backlight.empty());  // the first call leaves the light alone
  registry.applyDisplaySettings(DisplaySettings{14, 4, 0, 30});
  EXPECT_EQ(panel.backlight, std::vector<int>({1}));
  EXPECT_EQ(registry.getLight(), 1);
  registry.applyDisplaySettings(DisplaySettings{14, 4, 0, 30});  // same brightness: no change
  registry.applyDisplaySettings(DisplaySettings{14, 0, 0, 30});
  EXPECT_EQ(panel.backlight, std::vector<int>({1, 0}));
  // The light is off after brightness 0, so toggling turns it on and tells the panel.
  registry.toggleLight();
  EXPECT_EQ(registry.getLight(), 1);
  EXPECT_EQ(panel.backlight.back(), 1);
  registry.setLight(0);
  EXPECT_EQ(registry.getLight(), 0);
  // A palette number outside 0..3 keeps the palette.
  registry.applyDisplaySettings(DisplaySettings{14, 0, 2, 30});
  // Palette 7 is ignored, so palette 2 from the line above stays.
  registry.applyDisplaySettings(DisplaySettings{14, 0, 7, 30});
  EXPECT_EQ(registry.paletteNumber(), 2);
}

TEST_F(GraphicsRegistryTest, CanvasDrawsStoredImagesWithHotspotAndOutline) {
  registry.resizeGroup(4, 2, 1);
  // A 3 x 3 plus of ColourId 7 (black, pixel 0 in Normal) with transparent corners; hotspot (1, 1).
  const std::uint8_t plus[] = {0, 7, 0, 7, 7, 7, 0, 7, 0};
  registry.storeImage(4, 1, ByteImage{plus, 3, 3}, 0x00010001);
  registry.setAlias(4, 1, 10000);
  SurfaceHandle surface;
  ASSERT_EQ(registry.createSurface(9, 7, false, SurfaceOwnMemory, surface), 0u);
  Canvas canvas(surface, &registry);
  // Fill index 16 + 3 becomes pixel 3, printed '3'. The outline's 16 + 0xE below becomes 'E'.
  canvas.setColourIndex(SlotFill, 16 + 3);
  canvas.box(0, 0, 8, 6, BoxFill);
  canvas.setColourIndex(SlotOutline, 16 + 0xE);
  canvas.drawImage(4, 3, 10000, true, true);  // nothing: no group selected
  EXPECT_EQ(gridOf(*surface), rows({"333333333", "333333333", "333333333", "333333333",
                                    "333333333", "333333333", "333333333"}));
  canvas.selectImageGroup(4);
  canvas.drawImage(4, 3, 10001, true, false);  // alias out of range
  canvas.drawImage(4, 3, 2, true, false);      // slot out of range
  // The plus's hotspot (1, 1) lands on (4, 3), so it spans x 3..5 and y 2..4. Its transparent
  // corners keep the fill, and its black pixels print '.' inside an E outline.
  canvas.drawImage(4, 3, 10000, true, true);
  EXPECT_EQ(gridOf(*surface), rows({"3333E3333", "333EEE333", "33EE.EE33", "3EE...EE3",
                                    "33EE.EE33", "333EEE333", "3333E3333"}));
  // Row 0 reads "3.33": the plus sits with its top-left at (0, 0), not shifted by the hotspot. Its
  // transparent corner keeps 3 and its black top pixel prints '.'.
  canvas.drawImage(0, 0, 1, false, false);
  EXPECT_EQ(gridOf(*surface).substr(0, 4), "3.33");
}

}  // namespace
}  // namespace r50

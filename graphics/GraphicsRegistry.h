#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"
#include "graphics/ColourSlot.h"
#include "graphics/DisplaySettings.h"
#include "graphics/FontTable.h"
#include "graphics/ImageGroup.h"
#include "graphics/Palettes.h"
#include "graphics/PixelMap.h"
#include "graphics/Surface.h"
#include "graphics/SurfaceBudget.h"
#include "graphics/TextMeasure.h"
#include "kernel/Mutex.h"

namespace r50::platform {
class LcdPanel;
}

namespace r50 {

// Results of the registry's operations.
enum GraphicsResult : std::uint32_t {
  GraphicsOk = 0,
  GraphicsBadSlot = 1,   // also: no Surface made, unknown Surface, alias number out of range
  GraphicsBadGroup = 2,
  GraphicsBadAliasGroup = 3,
};

// The screen's geometry as the registry reports it.
struct ScreenInfo {
  std::uint16_t xOrigin = 0;
  std::uint16_t grayLevels = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t layoutA = 0;
  std::uint16_t layoutB = 0;
  double scale = 1.0;
};

// The single graphics object of the unit: it makes Surfaces within the memory budget and shows
// the screen on the LCD; keeps 100 groups of stored images; turns ColourIds through the current
// palette and the pixel map table into pixel values; and holds the LCD light and the display
// settings. Every operation takes the graphics lock.
class GraphicsRegistry {
 public:
  static constexpr int kGroupCount = 100;
  static constexpr int kScreenWidth = 320;
  static constexpr int kScreenHeight = 320;
  static constexpr std::uint32_t kScreenBytes = kScreenWidth * kScreenHeight / 2;
  static constexpr int kDisplayRecord = 1;
  static constexpr int kCustomPaletteRecord = 2;
  static constexpr std::uint16_t kDisplayRecordVersion = 5;

  // `lcd` is the display to present to; null means the kernel's (none when there is no kernel
  // or it shows nothing).
  explicit GraphicsRegistry(platform::LcdPanel* lcd = nullptr);
  GraphicsRegistry(const GraphicsRegistry&) = delete;
  GraphicsRegistry& operator=(const GraphicsRegistry&) = delete;

  // ---- Surfaces ----
  // 0 and a new Surface, or 1 with `out` empty: size below 1, budget exceeded, memory missing.
  std::uint32_t createSurface(int width, int height, bool hasMask, int kind, SurfaceHandle& out);
  std::uint32_t surfaceSize(const SurfaceHandle& surface, std::int16_t& width, std::int16_t& height);
  // Shows the Surface's pixels (a 320 x 320 frame) on the LCD.
  std::uint32_t presentSurface(const SurfaceHandle& surface);
  std::uint32_t screenInfo(ScreenInfo& out);
  std::uint32_t surfaceBytes() const { return budget_.usedBytes(); }
  SurfaceBudget& budget() { return budget_; }

  // ---- Stored images ----
  std::uint32_t resizeGroup(int group, int slotCount, int aliasCount);
  std::uint32_t setAlias(int group, int slot, std::int32_t imageNumber);
  // ColourId bytes kept as the slot's source and rendered for the current palette.
  std::uint32_t storeImage(int group, int slot, const ByteImage& image, std::uint32_t hotspot);
  // ColourIndex bytes turned once into pixels.
  std::uint32_t storeByteImage(int group, int slot, const ByteImage& image, std::uint32_t hotspot);
  std::uint32_t imageSize(int group, int slot, std::int16_t& width, std::int16_t& height);
  std::uint32_t getImage(int group, int slot, SharedHandle<PixelMap>& out);
  // The image an image number (slot or alias) names in a group, with its hotspot; false when
  // there is none.
  bool findImage(const ImageGroup* group, std::int32_t imageNumber, SharedHandle<PixelMap>& image,
                 std::int16_t& hotspotX, std::int16_t& hotspotY);
  std::uint32_t clearGroup(int group);
  // The group itself (for a Surface's drawing state), or null for a number outside 0..99.
  const ImageGroup* group(int group) const;

  // ---- Colours ----
  std::uint32_t colourOfId(ColourId id, ColourIndex& out);
  // The pixel value of a ColourId through the current palette, and of a ColourIndex.
  std::uint8_t pixelOfId(ColourId id);
  std::uint8_t pixelOfIndex(ColourIndex index);
  void copyPixelMapTable(std::uint8_t (&out)[256]);
  std::uint32_t setGray(ColourIndex index, std::uint8_t level);
  std::uint32_t grayOf(ColourIndex index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
  std::uint32_t setCustomPalette(const std::uint8_t* colours, std::size_t count);
  std::int32_t paletteNumber();

  // ---- Display settings and light ----
  std::uint32_t readDisplaySettings(DisplaySettings& out);
  std::uint32_t writeDisplaySettings(const DisplaySettings& settings);
  std::uint32_t readCustomPalette(SharedArray<std::uint8_t>& out);
  std::uint32_t writeCustomPalette(const std::uint8_t* colours, std::size_t count);
  std::uint32_t applyDisplaySettings(const DisplaySettings& settings);
  std::uint32_t setLight(std::uint8_t on);
  std::uint8_t getLight();
  std::uint32_t toggleLight();

  // ---- Fonts and text (GraphicsRegistryFonts.cpp) ----
  // By FontId; result 0, or 1 for an empty or unknown id with the outputs zeroed.
  std::uint32_t fontMetrics(FontId id, FontMetrics& out);
  std::uint32_t measureText(FontId id, const String& text, TextSize& out);
  std::uint32_t measureRange(FontId id, const String& text, int first, int last, TextRange& out);
  // The text with line breaks put in so that it fits maxWidth, and the wrapped block's size.
  std::uint32_t wrapText(FontId id, const String& text, int maxWidth, String& wrapped,
                         TextSize& size);
  // The font of the family (stepping from `id`) and the text, wrapped if need be, that fit the
  // box; ids from 25 on only measure.
  std::uint32_t fitText(FontId id, const String& text, int maxWidth, int maxHeight,
                        FittedText& out);

  // The display settings record's bytes, and back (false for bytes that are not such a record).
  static std::size_t encodeDisplaySettings(const DisplaySettings& settings, std::uint8_t (&out)[16]);
  static bool decodeDisplaySettings(const std::uint8_t* bytes, std::size_t length, DisplaySettings& out);

 private:
  platform::LcdPanel* lcd();
  bool validGroup(int group) const { return group >= 0 && group < kGroupCount; }
  void renderSlot(ImageSlot& slot);
  void shareIdentical(int group, int slot);
  void setHotspot(ImageSlot& slot, std::uint32_t hotspot);

  Mutex lock_;
  platform::LcdPanel* lcd_;
  std::array<ImageGroup, kGroupCount> groups_;
  std::array<Palette, kPaletteCount> palettes_;
  std::array<std::uint8_t, 256> pixelMap_;
  std::uint8_t lightOn_ = 0;
  std::int32_t paletteNumber_ = 0;
  bool appliedBefore_ = false;
  std::int16_t appliedBrightness_ = 0;
  SurfaceBudget budget_;
  // The shared screen buffer, made at start-up for the screen kind of Surface.
  SharedArray<std::uint8_t> screenBuffer_;
};

// The device's one registry.
GraphicsRegistry& graphicsRegistry();

}  // namespace r50

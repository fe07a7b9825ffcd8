/*
 * Tests how GraphicsRegistry persists display settings and the custom palette through
 * dataStorage(). The record layout from encodeDisplaySettings is checked byte by byte, and
 * contrast round-trips through its stored float. Short, wrong-version or non-finite-contrast
 * records are read back as the defaults, and the defaults are written over them. SettingsPanel
 * stands in for the LCD and records the contrast and brightness pushed to it, so the tests can see
 * that writeDisplaySettings applies what it stores. Storage outlives a registry, which is why the
 * fixture removes both records before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "graphics/GraphicsRegistry.h"
#include "platform/LcdPanel.h"
#include "storage/DataStorage.h"

namespace r50 {
namespace {

// Its pixelBuffer returns null and it ignores frames; contrast and brightness stay -1 until the
// registry sets them.
class SettingsPanel final : public platform::LcdPanel {
 public:
  std::uint8_t* pixelBuffer() override { return nullptr; }
  void present(const std::uint8_t*) override {}
  void sync() override {}
  void setContrast(std::int16_t c) override { contrast = c; }
  void setBrightness(std::int16_t b) override { brightness = b; }
  void setBacklight(std::uint8_t) override {}
  int contrast = -1, brightness = -1;
};

class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataStorage().remove(GraphicsRegistry::kDisplayRecord);
    dataStorage().remove(GraphicsRegistry::kCustomPaletteRecord);
  }
  SettingsPanel panel;
  // Declared after panel, so the panel is built first and the pointer handed to the registry
  // refers to a constructed object.
  GraphicsRegistry registry{&panel};
};

TEST_F(DisplaySettingsTest, RecordLayoutAndContrastThroughItsFloat) {
  std::uint8_t bytes[16];
  // The 14-byte record holds little-endian 16-bit fields: version 5, brightness 6, the palette
  // byte, and 45 in bytes 12-13. Contrast 14 is kept as the float 0.4 in bytes 8-11.
  const std::size_t length =
      GraphicsRegistry::encodeDisplaySettings(DisplaySettings{14, 6, 2, 45}, bytes);
  ASSERT_EQ(length, 14u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 5);  // version
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 6);  // brightness
  EXPECT_EQ(bytes[4], 2);                  // palette number
  float contrast = 0;
  std::memcpy(&contrast, bytes + 8, 4);
  EXPECT_FLOAT_EQ(contrast, 0.4f);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 45);

  // Every contrast the Screen page offers comes back as it was stored.
  for (std::int16_t c = 0; c <= 20; ++c) {
    DisplaySettings out;
    GraphicsRegistry::encodeDisplaySettings(DisplaySettings{c, 10, 0, 30}, bytes);
    ASSERT_TRUE(GraphicsRegistry::decodeDisplaySettings(bytes, length, out));
    EXPECT_EQ(out.contrast, c);
  }
}

TEST_F(DisplaySettingsTest, UnreadableRecordsGiveTheDefaults) {
  std::uint8_t good[16];
  const std::size_t length = GraphicsRegistry::encodeDisplaySettings(DisplaySettings{3, 4, 1, 9}, good);
  // Copies the valid record and overwrites only the contrast float at byte 8, so that field is the
  // only thing wrong.
  auto withContrast = [&](float f) {
    std::vector<std::uint8_t> bytes(good, good + length);
    std::memcpy(bytes.data() + 8, &f, 4);
    return bytes;
  };
  std::vector<std::uint8_t> wrongVersion(good, good + length);
  wrongVersion[0] = 4;
  const std::vector<std::uint8_t> cases[] = {
      std::vector<std::uint8_t>(good, good + length - 1),  // short
      wrongVersion,
      withContrast(std::numeric_limits<float>::quiet_NaN()),
      withContrast(std::numeric_limits<float>::infinity()),
      withContrast(1e9f),
  };
  for (const auto& bytes : cases) {
    dataStorage().store(GraphicsRegistry::kDisplayRecord, 0, bytes.data(), bytes.size());
    // Prefilled with ones, so a failed read that left out untouched would not pass as the
    // defaults.
    DisplaySettings out{1, 1, 1, 1};
    registry.readDisplaySettings(out);
    EXPECT_EQ(out, DisplaySettings{});
    // The defaults are stored in place of the damaged record.
    SharedArray<std::uint8_t> stored;
    ASSERT_EQ(dataStorage().read(GraphicsRegistry::kDisplayRecord, 0, stored), StorageOk);
    DisplaySettings again;
    ASSERT_TRUE(GraphicsRegistry::decodeDisplaySettings(stored.data(), stored.size(), again));
    EXPECT_EQ(again, DisplaySettings{});
  }
}

TEST_F(DisplaySettingsTest, WriteStoresAndApplies) {
  DisplaySettings out;
  registry.readDisplaySettings(out);  // missing: defaults, stored
  EXPECT_EQ(out, DisplaySettings{});
  registry.writeDisplaySettings(DisplaySettings{17, 2, 1, 60});
  EXPECT_EQ(panel.contrast, 17);
  EXPECT_EQ(panel.brightness, 2);
  EXPECT_EQ(registry.paletteNumber(), 1);
  // A fresh registry on the same panel reads the values back, so the write reached storage and not
  // just this object.
  GraphicsRegistry other{&panel};
  other.readDisplaySettings(out);
  EXPECT_EQ(out, (DisplaySettings{17, 2, 1, 60}));
}

TEST_F(DisplaySettingsTest, CustomPaletteRecord) {
  SharedArray<std::uint8_t> list;
  registry.readCustomPalette(list);
  EXPECT_EQ(list.size(), 0u);
  SharedArray<std::uint8_t> stored;
  ASSERT_EQ(dataStorage().read(GraphicsRegistry::kCustomPaletteRecord, 0, stored), StorageOk);
  EXPECT_EQ(stored.size(), 2u);  // an empty list

  const std::uint8_t colours[] = {255, 0, 15, 8, 7};
  registry.writeCustomPalette(colours, sizeof colours);
  registry.readCustomPalette(list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[2], 15);
  // With palette 3 applied and the list {255, 0, 15, 8, 7}, id 3 resolves to 8, the list's fourth
  // byte.
  registry.applyDisplaySettings(DisplaySettings{10, 10, 3, 30});
  ColourIndex index = 0;
  registry.colourOfId(3, index);
  EXPECT_EQ(index, 8);

  // A count longer than the bytes kept makes the record unreadable: an empty list again.
  const std::uint8_t damaged[] = {50, 0, 1, 2};
  // The leading 50, 0 gives a count of 50, but only two colour bytes follow it.
  dataStorage().store(GraphicsRegistry::kCustomPaletteRecord, 0, damaged, sizeof damaged);
  registry.readCustomPalette(list);
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace r50

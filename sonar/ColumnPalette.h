#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"

namespace r50 {

// Maps echo amplitudes to LCD colours for the chart. The chart owns the 65 LCD palette entries
// 188..252; a palette fills them with gray levels and builds, for each of three segments of a
// column (above the surface row, the water column, at and below the bottom row), a 256-entry
// table from amplitude to LCD index plus a band colour (drawn along the top of every echo) and a
// background colour.
//
// Palettes 0..4 and 6 are built in; 5 is the user palette (one 780-byte block) and 7 the user
// regions palette (three blocks: surface, water, bottom). A block is: u16 band width, band colour
// byte at offset 4, background colour byte at offset 8, 256 RGB triples from offset 12.
class ColumnPalette : public HeapObject {
 public:
  static constexpr int kFirstEntry = 188;
  static constexpr int kEntries = 65;
  static constexpr int kBlockBytes = 780;
  static constexpr int kSegments = 3;

  struct Segment {
    std::array<std::uint8_t, 256> table{};
    std::uint8_t band = 0;
    std::uint8_t background = 0;
    std::uint8_t lo = 0;  // first LCD index of the segment's ramp
    std::uint8_t hi = 0;  // last LCD index of the segment's ramp
  };

  // Palette 0 with Tintmark 32.
  ColumnPalette();

  // Selects palette `number` (0..7; others are taken as 0) and fills the LCD entries from it.
  void build(std::int32_t number);
  // Replaces the user palette (palette 5) or the user regions palette (palette 7, three blocks).
  // The data is taken only when its first u16 is not negative; returns whether it was taken.
  bool setUserPalette(const std::uint8_t* block780);
  bool setUserRegions(const std::uint8_t* blocks2340);

  // Scale from the Tintmark level 0..50: 220 - level x 200 / 50. Forces a table rebuild (offset -6).
  void setTintmark(std::int32_t level);
  std::uint16_t scale() const { return scale_; }
  std::int16_t offset() const { return offset_; }
  // Rebuilds the three tables for threshold `chartLine` when it differs from the offset by more than
  // 5 (the tables follow ChartLine lazily).
  void follow(std::int32_t chartLine);
  // Rebuilds the three tables for threshold `offset` now.
  void rebuildTables(std::int32_t offset);

  // Colours rows firstRow .. firstRow + count - 1 of `column` in place (amplitudes become LCD
  // indices) with ChartLine as threshold.
  // surfaceRow, bottomRow: where the column moves to the next segment (a negative surface row
  //   starts in the water segment; the bottom row is clipped into 0..columnLength).
  // blankWater: rows above the bottom row become the water background, colouring starts there.
  // pos: samples at or above it count as bright. columnLength: the column's full height; with
  //   scaleBandWidths the band widths are scaled by columnLength / 1280 (at least 1).
  // Returns the bright count (0 when the water background and band colours are equal).
  std::int32_t colour(std::uint8_t* column, int firstRow, int count, int surfaceRow, int bottomRow,
                      bool blankWater, std::int32_t chartLine, std::int32_t pos, int columnLength,
                      bool scaleBandWidths);

  std::int32_t number() const { return number_; }
  const Segment& segment(int index) const { return segments_[static_cast<std::size_t>(index)]; }
  std::int16_t bandWidth(int index) const { return bandWidths_[static_cast<std::size_t>(index)]; }
  // The RGB value of LCD entry kFirstEntry + i, and the 8-bit gray level it is shown with
  // (luminance of the RGB value).
  struct Rgb {
    std::uint8_t r, g, b;
  };
  Rgb rgb(int i) const { return rgb_[static_cast<std::size_t>(i)]; }
  std::uint8_t grayLevel(int i) const;

  // Hands every chart entry to `setGray(index, level)`: the graphics registry's setGray. Called
  // after build().
  template <class SetGray>
  void applyTo(SetGray&& setGray) const {
    for (int i = 0; i < kEntries; ++i) setGray(static_cast<std::uint8_t>(kFirstEntry + i), grayLevel(i));
  }

 private:
  void buildSegmentTable(Segment& segment, std::int32_t offset) const;

  std::int32_t number_ = 0;
  std::uint16_t scale_ = 156;
  std::int16_t offset_ = -6;
  std::array<Segment, kSegments> segments_{};
  std::array<std::int16_t, kSegments> bandWidths_{};
  std::array<Rgb, kEntries> rgb_{};
  std::array<std::uint8_t, kBlockBytes> userBlock_{};
  std::array<std::uint8_t, 3 * kBlockBytes> userRegions_{};
};

}  // namespace r50

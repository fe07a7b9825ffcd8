/*
 * Turns palette blocks into the chart's LCD colours and rewrites sonar columns into LCD indices.
 * build() expands the selected palette's RGB ramps into 65 entries and three segment records.
 * rebuildTables() maps each segment's LCD range into a 256-entry amplitude table using scale_ and
 * offset_. follow() repeats that lazily as the chart line moves, and colour() rewrites a column in
 * place through those tables. setTintmark() must run before any build, because table building
 * divides by scale_. User blocks are stored as given and only take effect at the next build(5) or
 * build(7).
 */
#include "sonar/ColumnPalette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sonar/SonarBuffers.h"

namespace r50 {

namespace {

// A built-in source block: band width, band and background colours, and an RGB ramp through
// three points (entries 0, 128 and 255), straight between them.
struct BuiltInBlock {
  std::int16_t bandWidth;
  std::uint8_t band;
  std::uint8_t background;
  ColumnPalette::Rgb ramp[3];
};

constexpr BuiltInBlock kGrayOnLight{6, 0, 15, {{0, 0, 0}, {93, 93, 93}, {191, 191, 191}}};
constexpr BuiltInBlock kInverse{6, 15, 0, {{255, 255, 255}, {127, 127, 127}, {0, 0, 0}}};
constexpr BuiltInBlock kPale{0, 15, 15, {{223, 223, 223}, {63, 62, 62}, {207, 207, 207}}};
constexpr BuiltInBlock kColour{6, 0, 15, {{0, 0, 99}, {189, 0, 99}, {254, 252, 0}}};
constexpr BuiltInBlock kRegionLight{6, 0, 15, {{0, 0, 0}, {128, 128, 128}, {239, 239, 239}}};
constexpr BuiltInBlock kRegionDark{6, 0, 0, {{0, 0, 0}, {128, 128, 128}, {239, 239, 239}}};

// Writes a block in its stored layout: u16 band width, band colour at 4, background at 8, RGB
// triples from 12.
void writeBlock(const BuiltInBlock& source, std::uint8_t* block) {
  std::memset(block, 0, ColumnPalette::kBlockBytes);
  const auto width = static_cast<std::uint16_t>(source.bandWidth);
  block[0] = static_cast<std::uint8_t>(width & 0xFF);
  block[1] = static_cast<std::uint8_t>(width >> 8);
  block[4] = source.band;
  block[8] = source.background;
  for (int i = 0; i < 256; ++i) {
    // Entries 0..127 run from ramp[0] toward ramp[1], reaching it only at 128, and entries
    // 128..255 run from ramp[1] to ramp[2], so entry 255 equals ramp[2] exactly.
    const int from = i < 128 ? 0 : 1;
    const int x0 = from == 0 ? 0 : 128;
    const int x1 = from == 0 ? 128 : 255;
    const ColumnPalette::Rgb& a = source.ramp[from];
    const ColumnPalette::Rgb& b = source.ramp[from + 1];
    // Integer division truncates toward zero, also for falling channels: kGrayOnLight entry 64 is
    // 0 + 93 x 64 / 128 = 46, and kInverse entry 64 is 255 - 128 x 64 / 128 = 191.
    const auto mix = [&](int p, int q) { return static_cast<std::uint8_t>(p + (q - p) * (i - x0) / (x1 - x0)); };
    block[12 + 3 * i] = mix(a.r, b.r);
    block[13 + 3 * i] = mix(a.g, b.g);
    block[14 + 3 * i] = mix(a.b, b.b);
  }
}

std::int16_t bandWidthOf(const std::uint8_t* block) {
  return static_cast<std::int16_t>(block[0] | (block[1] << 8));
}

ColumnPalette::Rgb rgbOf(const std::uint8_t* block, int k) {
  return {block[12 + 3 * k], block[13 + 3 * k], block[14 + 3 * k]};
}

}  // namespace

ColumnPalette::ColumnPalette() {
  // Palette 5 starts as palette 0's block and palette 7 as palette 6's three blocks.
  writeBlock(kGrayOnLight, userBlock_.data());
  writeBlock(kRegionLight, userRegions_.data());
  writeBlock(kRegionLight, userRegions_.data() + kBlockBytes);
  writeBlock(kRegionDark, userRegions_.data() + 2 * kBlockBytes);
  // Level 32 gives scale 220 - 6400 / 50 = 92; this must precede build(0), whose table rebuild
  // divides by scale_.
  setTintmark(32);
  build(0);
}

bool ColumnPalette::setUserPalette(const std::uint8_t* block) {
  // Only the band width is checked; the block is copied as is and changes nothing on screen until
  // build(5).
  if (bandWidthOf(block) < 0) return false;
  std::memcpy(userBlock_.data(), block, kBlockBytes);
  return true;
}

bool ColumnPalette::setUserRegions(const std::uint8_t* blocks) {
  if (bandWidthOf(blocks) < 0) return false;
  std::memcpy(userRegions_.data(), blocks, 3 * kBlockBytes);
  return true;
}

void ColumnPalette::setTintmark(std::int32_t level) {
  level = std::clamp(level, 0, 50);
  // Level 0 gives 220 and 50 gives 20, so a higher level packs the ramp into fewer amplitudes.
  // Setting offset_ to -6 makes the next follow() with any chart line of 0 or more rebuild the
  // tables.
  scale_ = static_cast<std::uint16_t>(220 - level * 200 / 50);
  offset_ = -6;
}

void ColumnPalette::build(std::int32_t number) {
  if (number < 0 || number > 7) number = 0;
  number_ = number;
  std::array<std::uint8_t, 3 * kBlockBytes> blocks{};
  if (number == 5) {
    std::memcpy(blocks.data(), userBlock_.data(), kBlockBytes);
  } else if (number == 7) {
    blocks = userRegions_;
  } else if (number == 6) {
    writeBlock(kRegionLight, blocks.data());
    writeBlock(kRegionLight, blocks.data() + kBlockBytes);
    writeBlock(kRegionDark, blocks.data() + 2 * kBlockBytes);
  } else {
    // Palettes 3 and 4 both use kColour; number 5 never reaches this table.
    static constexpr const BuiltInBlock* kSingle[5] = {&kGrayOnLight, &kInverse, &kPale, &kColour, &kColour};
    writeBlock(*kSingle[number], blocks.data());
  }

  const auto setSegment = [&](int index, const std::uint8_t* block, int lo, int hi) {
    Segment& segment = segments_[static_cast<std::size_t>(index)];
    segment.band = block[4];
    segment.background = block[8];
    segment.lo = static_cast<std::uint8_t>(lo);
    segment.hi = static_cast<std::uint8_t>(hi);
    bandWidths_[static_cast<std::size_t>(index)] = bandWidthOf(block);
  };
  // Region palettes split the entries: surface ramp in 188..203, bottom in 204..219, water in
  // 220..252, sampling each block at j x 255 / 16 (0, 15, 31 ... 239) or j x 255 / 33 (0 ... 247).
  if (number >= 6) {
    const std::uint8_t* surface = blocks.data();
    const std::uint8_t* water = blocks.data() + kBlockBytes;
    const std::uint8_t* bottom = blocks.data() + 2 * kBlockBytes;
    for (int j = 0; j < 16; ++j) {
      rgb_[static_cast<std::size_t>(j)] = rgbOf(surface, j * 255 / 16);
      rgb_[static_cast<std::size_t>(16 + j)] = rgbOf(bottom, j * 255 / 16);
    }
    for (int j = 0; j < 33; ++j) rgb_[static_cast<std::size_t>(32 + j)] = rgbOf(water, j * 255 / 33);
    setSegment(0, surface, kFirstEntry, kFirstEntry + 15);
    setSegment(1, water, kFirstEntry + 32, kFirstEntry + 64);
    setSegment(2, bottom, kFirstEntry + 16, kFirstEntry + 31);
  } else {
    // Ramp index j x 255 / 65 reaches only 251 at entry 64; all three segments share 188..252 and
    // the same band and background.
    for (int j = 0; j < kEntries; ++j) rgb_[static_cast<std::size_t>(j)] = rgbOf(blocks.data(), j * 255 / 65);
    for (int s = 0; s < kSegments; ++s) setSegment(s, blocks.data(), kFirstEntry, kFirstEntry + kEntries - 1);
  }
  rebuildTables(offset_);
}

void ColumnPalette::buildSegmentTable(Segment& segment, std::int32_t offset) const {
  const std::int32_t lo = segment.lo;
  const std::int32_t hi = segment.hi;
  const std::int32_t scale = std::max<std::int32_t>(scale_, 1);
  for (std::int32_t i = 0; i < 256; ++i) {
    // scale_ amplitudes starting at offset span lo..hi. With lo 188, hi 252, scale 92 and offset
    // -6, amplitude 0 gives 188 + 6 x 65 / 92 = 192, and 86 gives 253, clamped to 252. Amplitudes
    // below offset clamp to lo.
    const std::int32_t entry = lo + (i - offset) * (hi - lo + 1) / scale;
    segment.table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(entry, lo, hi));
  }
}

void ColumnPalette::rebuildTables(std::int32_t offset) {
  offset_ = static_cast<std::int16_t>(offset);
  for (Segment& segment : segments_) buildSegmentTable(segment, offset);
}

void ColumnPalette::follow(std::int32_t chartLine) {
  if (std::abs(chartLine - offset_) > 5) rebuildTables(chartLine);
}

std::uint8_t ColumnPalette::grayLevel(int i) const {
  const Rgb& c = rgb_[static_cast<std::size_t>(i)];
  return static_cast<std::uint8_t>((299 * c.r + 587 * c.g + 114 * c.b) / 1000);
}

std::int32_t ColumnPalette::colour(std::uint8_t* column, int firstRow, int count, int surfaceRow, int bottomRow,
                                   bool blankWater, std::int32_t chartLine, std::int32_t pos, int columnLength,
                                   bool scaleBandWidths) {
  follow(chartLine);
  firstRow = std::clamp(firstRow, 0, columnLength);
  const int endRow = std::clamp(firstRow + std::max(count, 0), firstRow, columnLength);
  bottomRow = std::clamp(bottomRow, 0, columnLength);

  const auto widthOf = [&](int segment) -> std::int32_t {
    const std::int32_t width = bandWidths_[static_cast<std::size_t>(segment)];
    if (!scaleBandWidths || width <= 0) return std::max(width, 0);
    return std::max(width * columnLength / kRawPingSamples, 1);
  };

  // Water when the surface row is negative or above firstRow, bottom when the bottom row is above
  // firstRow.
  int segment = surfaceRow < 0 || surfaceRow < firstRow ? 1 : 0;
  if (bottomRow < firstRow) segment = 2;
  int row = firstRow;
  // The water run ends at the bottom row, where the check in the loop moves the segment from water
  // to bottom.
  if (blankWater && bottomRow >= 1 && bottomRow > firstRow) {
    // Fish identification draws the fish as symbols: the water above the bottom is left empty.
    const std::uint8_t water = segments_[1].background;
    for (; row < std::min(bottomRow, endRow); ++row) column[row] = water;
    segment = 1;
  }
  std::int32_t bandWidth = widthOf(segment);
  std::int32_t bandLeft = 0;
  bool inEcho = false;
  std::int32_t bright = 0;
  const std::uint8_t empty = segments_[2].background;
  for (; row < endRow; ++row) {
    // When surfaceRow equals bottomRow both checks fire on one row; the segment never passes 2.
    if (row == surfaceRow && segment < 2) {
      ++segment;
      if (!scaleBandWidths) bandWidth = widthOf(segment);
    }
    if (row == bottomRow && segment < 2) {
      ++segment;
      if (!scaleBandWidths) bandWidth = widthOf(segment);
    }
    const Segment& current = segments_[static_cast<std::size_t>(segment)];
    const std::uint8_t sample = column[row];
    // Zero marks no data: it takes the bottom background and neither counts as bright nor ends the
    // current echo.
    if (sample == 0) {
      column[row] = empty;
      continue;
    }
    if (sample >= pos) ++bright;
    if (sample < chartLine) {
      column[row] = current.background;
      inEcho = false;
      continue;
    }
    // Each run at or above chartLine starts a fresh band: with width 6, a 10-row echo gets 6 band
    // rows, then 4 table colours.
    if (!inEcho) {
      inEcho = true;
      bandLeft = bandWidth;
    }
    if (bandLeft > 0) {
      --bandLeft;
      column[row] = current.band;
    } else {
      column[row] = current.table[sample];
    }
  }
  if (segments_[1].background == segments_[1].band) bright = 0;
  return bright;
}

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// The six fish symbols the chart draws where fish were found, smallest first: 8x5, 11x7, 15x9,
// 21x13, 29x17 and 35x21 pixels, one byte per pixel, row by row. Each shows a fish facing left
// with a forked tail on the right.
struct FishSymbol {
  static constexpr std::uint8_t kFill = 0;          // LCD colour 0
  static constexpr std::uint8_t kOutline = 15;      // LCD colour 15
  static constexpr std::uint8_t kTransparent = 255;

  std::int16_t width;
  std::int16_t height;
  const std::uint8_t* pixels;  // width x height bytes
  std::uint8_t alarmSound;     // the audio service's sound number for the fish alarm

  std::uint8_t at(int x, int y) const { return pixels[y * width + x]; }
};

inline constexpr int kFishSymbolCount = 6;

// Symbol `index` (0..5); indexes outside are clamped into 0..5. A fish's symbol index is its size
// class plus the chart view's zoom step.
const FishSymbol& fishSymbol(int index);

}  // namespace r50

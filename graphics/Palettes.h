#pragma once

#include <array>
#include <cstdint>

#include "graphics/ColourSlot.h"

namespace r50 {

// The four display palettes: each turns a ColourId 0..98 into a ColourIndex (only 0 black,
// 7 light gray, 8 dark gray, 15 white and 255 transparent are used). 0 "Normal", 1 "High
// Contrast" (grays become black or white), 2 "Night Viewing" (light and dark exchanged) and
// 3 "User", rewritten at run time and initially "Normal".
inline constexpr int kPaletteCount = 4;
inline constexpr int kPaletteColours = 99;
using Palette = std::array<ColourIndex, kPaletteColours>;

const std::array<Palette, kPaletteCount>& builtInPalettes();

// The pixel map table at start: ColourIndex 0 -> 0, 7 -> 11, 8 -> 4, 15 -> 15, 16 + g -> g
// (g = 0..15), 253 -> code 3, 254 -> code 2, 255 -> code 1 (transparent), anything else -> 0.
std::array<std::uint8_t, 256> initialPixelMapTable();

}  // namespace r50

#include "graphics/Palettes.h"

namespace r50 {

namespace {

constexpr ColourIndex B = 0, L = 7, D = 8, W = 15, T = 255;

// "Normal": dark text and lines on white, grays for bevels and the chart's furniture.
constexpr Palette kNormal = {
    T, W, B, B, D, W, W, B, D, L,  //  0: transparent, highlight, pen, rule, dark rule, halo, window, text, dark, light
    W, W, B, D, L, D, W, L, D, D,  // 10: white, hint fill, hint text, dark, light, disabled text
                                   //     (front, shadow, on the dark and on the light focus), unavailable list item
    L, D, B, D, L, W, B, D, W, D,  // 20: unavailable list item on the focus fills, chart background (28)
    L, B, W, D, L, B, B, D, L, W,  // 30: zoom windows, depth cursor (36)
    B, D, L, W, B, D, L, W, B, D,  // 40
    L, W, B, D, L, W, B, D, L, W,  // 50
    B, D, L, W, B, D, L, W, B, D,  // 60
    L, W, B, D, L, W, B, D, L, W,  // 70
    B, D, L, W, B, D, L, W, B, D,  // 80
    D, L, D, L, B, D, L, W, B,     // 90: scale bands
};

constexpr Palette derive(const Palette& from, ColourIndex black, ColourIndex light, ColourIndex dark,
                         ColourIndex white) {
  Palette out{};
  for (int i = 0; i < kPaletteColours; ++i) {
    ColourIndex c = from[static_cast<std::size_t>(i)];
    out[static_cast<std::size_t>(i)] = c == B ? black : c == L ? light : c == D ? dark : c == W ? white : c;
  }
  return out;
}

constexpr std::array<Palette, kPaletteCount> kPalettes = {
    kNormal,
    derive(kNormal, B, W, B, W),  // High Contrast
    derive(kNormal, W, D, L, B),  // Night Viewing
    kNormal,                      // User, until a custom palette is set
};

}  // namespace

const std::array<Palette, kPaletteCount>& builtInPalettes() { return kPalettes; }

std::array<std::uint8_t, 256> initialPixelMapTable() {
  std::array<std::uint8_t, 256> table{};
  table[7] = 11;
  table[8] = 4;
  table[15] = 15;
  for (int g = 0; g < 16; ++g) table[static_cast<std::size_t>(16 + g)] = static_cast<std::uint8_t>(g);
  table[253] = CodeSecondColour;
  table[254] = CodeFirstColour;
  table[255] = CodeTransparent;
  return table;
}

}  // namespace r50

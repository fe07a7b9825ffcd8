/*
 * Builds the six fish symbol bitmaps at compile time from text pictures and hands them out by a
 * clamped index. parse turns each row string into one byte per pixel in row-major order, which is
 * the layout FishSymbol::at reads as pixels[y * width + x]. The table pairs each bitmap's width,
 * height and pixel pointer with its alarm sound number. The bitmaps are namespace-scope constexpr
 * objects, so the pointers in the table refer to storage that lasts for the whole program.
 */
#include "sonar/FishSymbols.h"

#include <algorithm>
#include <array>

namespace r50 {

namespace {

// The symbols are drawn here as text, one string per row: '.' transparent, 'O' outline, 'F' fill.
template <int W, int H>
struct Bitmap {
  // Value-initialised so the object is fully initialised inside a constant expression; parse then
  // overwrites every byte.
  std::array<std::uint8_t, static_cast<std::size_t>(W * H)> pixels{};
};

// H is deduced from the number of row strings in the brace list, while W must be given explicitly.
// Each row needs at least W characters.
template <int W, int H>
constexpr Bitmap<W, H> parse(const char* const (&rows)[H]) {
  Bitmap<W, H> bitmap;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // Only the first W characters of a row are read, so a row exactly W long never reaches its
      // terminating null. Any character other than 'O' or 'F' becomes transparent. For example, in
      // the 8x5 row "..OO..O." x = 0 is transparent and x = 2 is outline.
      const char c = rows[y][x];
      // Row-major index: in the 11x7 bitmap, pixel x = 3, y = 2 lands at 2 * 11 + 3 = 25.
      bitmap.pixels[static_cast<std::size_t>(y * W + x)] =
          c == 'O' ? FishSymbol::kOutline : c == 'F' ? FishSymbol::kFill : FishSymbol::kTransparent;
    }
  }
  return bitmap;
}

// 8 x 5
constexpr auto k8x5 = parse<8, 5>({
    "..OO..O.",
    ".OFFOOFO",
    "OFFFFFO.",
    ".OFFOOFO",
    "..OO..O.",
});

// 11 x 7
constexpr auto k11x7 = parse<11, 7>({
    "...OOO.....",
    "..OFFFO..O.",
    ".OFFFFFOOFO",
    "OFFFFFFFFO.",
    ".OFFFFFOOFO",
    "..OFFFO..O.",
    "...OOO.....",
});

// 15 x 9
constexpr auto k15x9 = parse<15, 9>({
    "....OOOO.......",
    "...OFFFFO....O.",
    "..OFFFFFFO..OFO",
    ".OFFFFFFFFOOFO.",
    "OFFFFFFFFFFFO..",
    ".OFFFFFFFFOOFO.",
    "..OFFFFFFO..OFO",
    "...OFFFFO....O.",
    "....OOOO.......",
});

// 21 x 13
constexpr auto k21x13 = parse<21, 13>({
    ".....OOOOOO........OO",
    "...OOFFFFFFOO.....OFO",
    "..OFFFFFFFFFFOO..OFO.",
    ".OFFFFFFFFFFFFO.OFO..",
    "OFFFFFFFFFFFFFFOFO...",
    "OFFFFFFFFFFFFFFFO....",
    "OFFFFFFFFFFFFFFO.....",
    "OFFFFFFFFFFFFFFFO....",
    "OFFFFFFFFFFFFFFOFO...",
    ".OFFFFFFFFFFFFO.OFO..",
    "..OFFFFFFFFFFOO..OFO.",
    "...OOFFFFFFOO.....OFO",
    ".....OOOOOO........OO",
});

// 29 x 17
constexpr auto k29x17 = parse<29, 17>({
    "........OOOOOOO............OO",
    ".....OOOFFFFFFFOO.........OFO",
    "...OOFFFFFFFFFFFFOO.....OOFFO",
    "..OFFFFFFFFFFFFFFFFO...OFFOO.",
    ".OFFFFFFFFFFFFFFFFFFO.OFFO...",
    ".OFFFFFFFFFFFFFFFFFFFOFFO....",
    "OFFFFFFFFFFFFFFFFFFFFFFO.....",
    "OFFFFFFFFFFFFFFFFFFFFFO......",
    "OFFFFFFFFFFFFFFFFFFFFO.......",
    "OFFFFFFFFFFFFFFFFFFFFFO......",
    "OFFFFFFFFFFFFFFFFFFFFFFO.....",
    ".OFFFFFFFFFFFFFFFFFFFOFFO....",
    ".OFFFFFFFFFFFFFFFFFFO.OFFO...",
    "..OFFFFFFFFFFFFFFFFO...OFFOO.",
    "...OOFFFFFFFFFFFFOO.....OOFFO",
    ".....OOOFFFFFFFOO.........OFO",
    "........OOOOOOO............OO",
});

// 35 x 21
constexpr auto k35x21 = parse<35, 21>({
    ".........OOOOOOOO...............OOO",
    ".......OOFFFFFFFFOOO...........OFFO",
    ".....OOFFFFFFFFFFFFFOO........OFFFO",
    "...OOFFFFFFFFFFFFFFFFFO......OFFFO.",
    "..OFFFFFFFFFFFFFFFFFFFFO....OFFFO..",
    "..OFFFFFFFFFFFFFFFFFFFFFO..OFFFO...",
    ".OFFFFFFFFFFFFFFFFFFFFFFFOOFFFO....",
    ".OFFFFFFFFFFFFFFFFFFFFFFFFFFFO.....",
    "OFFFFFFFFFFFFFFFFFFFFFFFFFFOO......",
    "OFFFFFFFFFFFFFFFFFFFFFFFFFO........",
    "OFFFFFFFFFFFFFFFFFFFFFFFFFO........",
    "OFFFFFFFFFFFFFFFFFFFFFFFFFO........",
    "OFFFFFFFFFFFFFFFFFFFFFFFFFFOO......",
    ".OFFFFFFFFFFFFFFFFFFFFFFFFFFFO.....",
    ".OFFFFFFFFFFFFFFFFFFFFFFFOOFFFO....",
    "..OFFFFFFFFFFFFFFFFFFFFFO..OFFFO...",
    "..OFFFFFFFFFFFFFFFFFFFFO....OFFFO..",
    "...OOFFFFFFFFFFFFFFFFFO......OFFFO.",
    ".....OOFFFFFFFFFFFFFOO........OFFFO",
    ".......OOFFFFFFFFOOO...........OFFO",
    ".........OOOOOOOO...............OOO",
});

// Bitmap and fish alarm sound by symbol index.
const FishSymbol kSymbols[kFishSymbolCount] = {
    {8, 5, k8x5.pixels.data(), 3},      {11, 7, k11x7.pixels.data(), 3},    {15, 9, k15x9.pixels.data(), 4},
    {21, 13, k21x13.pixels.data(), 5},  {29, 17, k29x17.pixels.data(), 6},  {35, 21, k35x21.pixels.data(), 6},
};

}  // namespace

const FishSymbol& fishSymbol(int index) {
  // A size class plus zoom step beyond the table still yields a valid symbol. For example, 7 gives
  // symbol 5 (35x21) and -1 gives symbol 0 (8x5).
  return kSymbols[std::clamp(index, 0, kFishSymbolCount - 1)];
}

}  // namespace r50

// The toolkit's pictures as pixel art, one string per row. Images of ColourIds use one hex
// digit per pixel ("." is ColourId 0, transparent): 1 highlight, 2 pen, 3 rule (black), 6 window,
// 7 text, 8 dark, 9 light, d dark. The check box and the radio button sit on the white window:
// a black outline with a dark inner shadow at the top left, so they read without a highlight. Byte images of gray levels use B black, D dark gray, L light
// gray, W white and "." transparent. Every hotspot is the picture's centre.
#include "ui/ToolkitImages.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "graphics/GraphicsRegistry.h"

namespace r50 {

namespace {

// Every picture goes into image group 0, the group MessageBox selects before drawing its icon; its
// icon slots 48 to 51 are the first byte images below.
constexpr int kGroup = 0;
// resizeGroup receives 208 slots and 44 aliases; the highest slot stored below is 202.
constexpr int kSlots = 208;
constexpr int kAliases = 44;
// The aliases cover slots 54 to 97, one slot per alias, in order.
constexpr int kFirstAliasedSlot = 54;

// One picture: the slot it fills and its rows, top row first; the first row's length sets the
// width for all of them.
struct Art {
  int slot;
  std::initializer_list<std::string_view> rows;
};

// ---- Images of ColourIds, in the order they are stored ----

const Art kImages[] = {
    {37, {  // check box, checked
         "3333333333333",
         "3888888888883",
         "3866666666663",
         "3866666667663",
         "3866666677663",
         "3867666777663",
         "3867767776663",
         "3867777766663",
         "3866777666663",
         "3866676666663",
         "3866666666663",
         "3666666666663",
         "3333333333333"}},
    {36, {  // check box
         "3333333333333",
         "3888888888883",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3666666666663",
         "3333333333333"}},
    {35, {  // radio button, chosen
         "....33333....",
         "..338888833..",
         ".38866666663.",
         ".38666666663.",
         "3866677766663",
         "3866777776663",
         "3866777776663",
         "3866777776663",
         "3866677766663",
         ".36666666663.",
         ".36666666663.",
         "..336666633..",
         "....33333...."}},
    {34, {  // radio button
         "....33333....",
         "..338888833..",
         ".38866666663.",
         ".38666666663.",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         "3866666666663",
         ".36666666663.",
         ".36666666663.",
         "..336666633..",
         "....33333...."}},
    {0, {"13", "31"}},  // the checker of patterned boxes
    {1, {"2333", "3232", "3323", "3232"}},
    {14, {"....7....", "...777...", "..77777..", ".7777777.", "777777777"}},  // up
    {15, {"777777777", ".7777777.", "..77777..", "...777...", "....7...."}},  // down
    {17, {"....7", "...77", "..777", ".7777", "77777", ".7777", "..777", "...77", "....7"}},  // left
    {16, {"7....", "77...", "777..", "7777.", "77777", "7777.", "777..", "77...", "7...."}},  // right
    {18, {"9....", "99...", "999..", "9999.", "99999", "9999.", "999..", "99...", "9...."}},
    {19, {"d....", "dd...", "ddd..", "dddd.", "ddddd", "dddd.", "ddd..", "dd...", "d...."}},
    {46, {  // level bar marker while editing
         "11111111113",
         "18888888883",
         "18888888883",
         "18888888883",
         "18811111883",
         "18888888883",
         "18888888883",
         "18811111883",
         "18888888883",
         "18888888883",
         "18811111883",
         "18888888883",
         "18888888883",
         "18888888883",
         ".388888883.",
         "..3888883..",
         "...38883...",
         "....383....",
         ".....3....."}},
    {45, {  // level bar marker
         "11111111113",
         "19999999993",
         "19999999993",
         "19999999993",
         "19933333993",
         "19999999993",
         "19999999993",
         "19933333993",
         "19999999993",
         "19999999993",
         "19933333993",
         "19999999993",
         "19999999993",
         "19999999993",
         ".399999993.",
         "..3999993..",
         "...39993...",
         "....393....",
         ".....3....."}},
    {47, {"22222", ".222.", "..2.."}},  // level bar tick
    {188, {"888.888", "8777778", "888.888"}},  // depth scale tick
};

// ---- Byte images of gray levels, in the order they are stored ----

const Art kByteImages[] = {
    {48, {  // transducer notice
         "...............................",
         "...............BD..............",
         "...............BD..............",
         "...............BD..............",
         "...............BD..............",
         "...............BD..............",
         "...............BD..............",
         "...............BD..............",
         "........BBBBBBBBBBBBBBB........",
         ".......BLLLLLLLLLLLLLLLB.......",
         ".......BLLLLLLLLLLLLLLLB.......",
         ".......BDDDDDDDDDDDDDDDB.......",
         ".......BDDDDDDDDDDDDDDDB.......",
         ".......BDDDDDDDDDDDDDDDB.......",
         "........BBBBBBBBBBBBBBB........",
         "...............................",
         "...........BBB...BBB...........",
         ".............BBBBB.............",
         ".........D...........D.........",
         ".........DD.........DD.........",
         "..........DDD.....DDD..........",
         "......L.....DDDDDDD.....L......",
         "......LL...............LL......",
         ".......LLL...........LLL.......",
         ".........LLLL.....LLLL.........",
         "...........LLLLLLLLL...........",
         "...............................",
         "...............................",
         "...............................",
         "...............................",
         "..............................."}},
    {49, {  // information
         "...............................",
         "............BBBBBBB............",
         ".........BBBBBBBBBBBBB.........",
         ".......BBBBWWWWWWWWWBBBB.......",
         "......BBBWWWWWWWWWWWWWBBB......",
         ".....BBWWWWWWWWWWWWWWWWWBB.....",
         "....BBWWWWWWWWWWWWWWWWWWWBB....",
         "...BBWWWWWWWWWBBBWWWWWWWWWBB...",
         "...BBWWWWWWWWWBBBWWWWWWWWWBB...",
         "..BBWWWWWWWWWWBBBWWWWWWWWWWBB..",
         "..BBWWWWWWWWWWWWWWWWWWWWWWWBB..",
         "..BWWWWWWWWWWWWWWWWWWWWWWWWWB..",
         ".BBWWWWWWWWWWBBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWBBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBBWWWWWWWWWWWBB.",
         "..BWWWWWWWWWWWBBBWWWWWWWWWWWB..",
         "..BBWWWWWWWWWWBBBWWWWWWWWWWBB..",
         "..BBWWWWWWWWWBBBBBWWWWWWWWWBB..",
         "...BBWWWWWWWWBBBBBWWWWWWWWBB...",
         "...BBWWWWWWWWWWWWWWWWWWWWWBB...",
         "....BBWWWWWWWWWWWWWWWWWWWBB....",
         ".....BBWWWWWWWWWWWWWWWWWBB.....",
         "......BBBWWWWWWWWWWWWWBBB......",
         ".......BBBBWWWWWWWWWBBBB.......",
         ".........BBBBBBBBBBBBB.........",
         "............BBBBBBB............",
         "..............................."}},
    {50, {  // error
         "...............................",
         "............DDDDDDD............",
         ".........DDDDDDDDDDDDD.........",
         ".......DDDDBBBBBBBBBDDDD.......",
         "......DDDBBBBBBBBBBBBBDDD......",
         ".....DDBBBBBBBBBBBBBBBBBDD.....",
         "....DDBBBBBBBBBBBBBBBBBBBDD....",
         "...DDBBBBBBBBBBBBBBBBBBBBBDD...",
         "...DDBBBWWBBBBBBBBBBBWWBBBDD...",
         "..DDBBBBWWWBBBBBBBBBWWWBBBBDD..",
         "..DDBBBBBWWWBBBBBBBWWWBBBBBDD..",
         "..DBBBBBBBWWWBBBBBWWWBBBBBBBD..",
         ".DDBBBBBBBBWWWBBBWWWBBBBBBBBDD.",
         ".DDBBBBBBBBBWWWBWWWBBBBBBBBBDD.",
         ".DDBBBBBBBBBBWWWWWBBBBBBBBBBDD.",
         ".DDBBBBBBBBBBBWWWBBBBBBBBBBBDD.",
         ".DDBBBBBBBBBBWWWWWBBBBBBBBBBDD.",
         ".DDBBBBBBBBBWWWBWWWBBBBBBBBBDD.",
         ".DDBBBBBBBBWWWBBBWWWBBBBBBBBDD.",
         "..DBBBBBBBWWWBBBBBWWWBBBBBBBD..",
         "..DDBBBBBWWWBBBBBBBWWWBBBBBDD..",
         "..DDBBBBWWWBBBBBBBBBWWWBBBBDD..",
         "...DDBBBWWBBBBBBBBBBBWWBBBDD...",
         "...DDBBBBBBBBBBBBBBBBBBBBBDD...",
         "....DDBBBBBBBBBBBBBBBBBBBDD....",
         ".....DDBBBBBBBBBBBBBBBBBDD.....",
         "......DDDBBBBBBBBBBBBBDDD......",
         ".......DDDDBBBBBBBBBDDDD.......",
         ".........DDDDDDDDDDDDD.........",
         "............DDDDDDD............",
         "..............................."}},
    {51, {  // question and warning
         "...............................",
         "............BBBBBBB............",
         ".........BBBBBBBBBBBBB.........",
         ".......BBBBWWWWWWWWWBBBB.......",
         "......BBBWWWWWWWWWWWWWBBB......",
         ".....BBWWWWWWWWWWWWWWWWWBB.....",
         "....BBWWWWWWWWWWWWWWWWWWWBB....",
         "...BBWWWWWWWWBBBBBWWWWWWWWBB...",
         "...BBWWWWWWWBBBBBBBWWWWWWWBB...",
         "..BBWWWWWWWBBBWWWBBBWWWWWWWBB..",
         "..BBWWWWWWWBBWWWWWBBWWWWWWWBB..",
         "..BWWWWWWWWWWWWWWWBBWWWWWWWWB..",
         ".BBWWWWWWWWWWWWWWBBBWWWWWWWWBB.",
         ".BBWWWWWWWWWWWWWBBBWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWWBBBWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBBWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBWWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWBBWWWWWWWWWWWWBB.",
         ".BBWWWWWWWWWWWWWWWWWWWWWWWWWBB.",
         "..BWWWWWWWWWWWWWWWWWWWWWWWWWB..",
         "..BBWWWWWWWWWWBBWWWWWWWWWWWBB..",
         "..BBWWWWWWWWWWBBWWWWWWWWWWWBB..",
         "...BBWWWWWWWWWBBWWWWWWWWWWBB...",
         "...BBWWWWWWWWWWWWWWWWWWWWWBB...",
         "....BBWWWWWWWWWWWWWWWWWWWBB....",
         ".....BBWWWWWWWWWWWWWWWWWBB.....",
         "......BBBWWWWWWWWWWWWWBBB......",
         ".......BBBBWWWWWWWWWBBBB.......",
         ".........BBBBBBBBBBBBB.........",
         "............BBBBBBB............",
         "..............................."}},
    {189, {"..BBBB..", ".BLLLLB.", "BLWWWWLB", "BLWWWWLB", "BLWWWWLB", "BLWWWWLB", ".BLLLLB.", "..BBBB.."}},
    {190, {"..BBBB..", ".BBBBBB.", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", ".BBBBBB.", "..BBBB.."}},
    {195, {"BB......", "BWBB....", "BWWWBB..", "BWWWWWBB", "BWWWWWBB", "BWWWBB..", "BWBB....", "BB......"}},
    {196, {"BB......", "BBBB....", "BBBBBB..", "BBBBBBBB", "BBBBBBBB", "BBBBBB..", "BBBB....", "BB......"}},
    {201, {"......BB", "....BBWB", "..BBWWWB", "BBWWWWWB", "BBWWWWWB", "..BBWWWB", "....BBWB", "......BB"}},
    {202, {"......BB", "....BBBB", "..BBBBBB", "BBBBBBBB", "BBBBBBBB", "..BBBBBB", "....BBBB", "......BB"}},
};

// Lowercase hex digits become ColourIds 0 to 15; '.' and any other character, uppercase hex
// letters included, become 0, so 'd' gives 13 but 'D' gives 0.
std::uint8_t colourIdOf(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return 0;
}

// Each gray letter maps to a fixed byte value, and any other character, '.' included, becomes 255,
// the same byte the transparent '.' uses.
std::uint8_t grayOf(char c) {
  switch (c) {
    case 'B': return 0;
    case 'D': return 8;
    case 'L': return 7;
    case 'W': return 15;
    default: return 255;
  }
}

// Turns the rows into one byte per pixel and stores them.
template <class Convert, class Store>
void storeArt(const Art& art, Convert convert, Store store) {
  // A fixed 31 by 31 buffer of 961 bytes, the size of the largest pictures, the message box icons;
  // it starts zeroed.
  std::array<std::uint8_t, 31 * 31> bytes{};
  const int h = static_cast<int>(art.rows.size());
  // The width comes from the first row; a picture without rows has width and height 0.
  const int w = h > 0 ? static_cast<int>(art.rows.begin()->size()) : 0;
  // A picture of more than 961 pixels is dropped without being stored and without any error.
  if (w * h > static_cast<int>(bytes.size())) return;
  int y = 0;
  // y counts the rows as they are read, because an initializer_list offers no indexing.
  for (std::string_view row : art.rows) {
    for (int x = 0; x < w; ++x) {
      // Pixels are laid out row by row, so pixel (x, y) sits at y * w + x: in a 13-wide box, (2,
      // 1) is byte 15. Short rows are padded with '.', and characters past the width are ignored.
      bytes[static_cast<std::size_t>(y * w + x)] = convert(x < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x)] : '.');
    }
    ++y;
  }
  // The hotspot packs half the width, rounded down, in the low 16 bits and half the height in the
  // high 16: a 13 by 13 check box gives 6 | 6 << 16 = 393222, and a 31 by 31 icon gives 15 | 15 <<
  // 16 = 983055.
  const std::uint32_t hotspot = static_cast<std::uint32_t>(w >> 1) | static_cast<std::uint32_t>(h >> 1) << 16;
  // bytes lives only until storeArt returns, so the pointer inside the ByteImage is valid only
  // during the store call.
  store(art.slot, ByteImage{bytes.data(), static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)}, hotspot);
}

}  // namespace

void loadToolkitImages(GraphicsRegistry& registry) {
  // The group is sized before anything is stored, and the stores and aliases all go to the same
  // group 0.
  registry.resizeGroup(kGroup, kSlots, kAliases);
  // ColourId pictures are stored first through storeImage, then the gray pictures through
  // storeByteImage; each list is stored in its own array order, although both arrive as one byte
  // per pixel in a ByteImage.
  for (const Art& art : kImages) {
    // The lambda captures the registry by reference, so storeArt only passes on the slot, the
    // image and the hotspot.
    storeArt(art, colourIdOf, [&](int slot, const ByteImage& image, std::uint32_t hotspot) {
      registry.storeImage(kGroup, slot, image, hotspot);
    });
  }
  for (const Art& art : kByteImages) {
    storeArt(art, grayOf, [&](int slot, const ByteImage& image, std::uint32_t hotspot) {
      registry.storeByteImage(kGroup, slot, image, hotspot);
    });
  }
  // Alias k pairs slot 54 + k with ImageGroup::kAliasBase + k, so k = 0 gives slot 54 and k = 43
  // gives slot 97. They are set after all the images, and none of the slots stored above falls in
  // 54 to 97.
  for (int k = 0; k < kAliases; ++k) {
    registry.setAlias(kGroup, kFirstAliasedSlot + k, ImageGroup::kAliasBase + k);
  }
}

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// A logical colour 0..98 that the current palette turns into a ColourIndex.
using ColourId = std::int32_t;
// 0..255; the pixel map table turns it into a 4-bit pixel value.
using ColourIndex = std::uint8_t;

// The 17 colour slots of a Surface's drawing state and what draws with each.
enum ColourSlot : std::uint8_t {
  SlotPen = 0,              // pixels, spans, lines, circle outlines, frames
  SlotText = 1,             // text body, second pass of ring text
  SlotHalo = 2,             // text halo; 1 switches the halo off
  SlotShadowFront = 3,      // drop-shadow text, front
  SlotShadow = 4,           // drop-shadow text, shadow
  SlotFill = 5,             // boxes, discs, fill lines, scroll gaps, image code 3
  SlotBevelDark = 6,        // bevel dark edge
  SlotBevelLight = 7,       // bevel light inner edge
  SlotBevelShadow = 8,      // bevel shadow inner edge
  SlotBevelHighlight = 9,   // bevel highlight edge
  SlotTextAlternate = 10,   // text colour chosen by text flags
  SlotFillAlternate = 11,   // alternative box fill (and selected-text background)
  SlotTextAlternate2 = 12,  // text colour chosen by text flags
  SlotFillAlternate2 = 13,  // second alternative box fill
  SlotTextAlternate3 = 14,  // text colour chosen by text flags
  SlotTextAlternate4 = 15,  // text colour chosen by text flags
  SlotOutline = 16,         // outline around a stored image
};
inline constexpr int kColourSlots = 17;

// Pixel values with a meaning of their own inside stored images and glyphs: when such a picture
// is copied onto a Surface, 1 is not written, 2 takes the copy's first colour and 3 its second.
// A colour of 1 therefore leaves those pixels out as well.
enum ImageCode : std::uint8_t {
  CodeTransparent = 1,
  CodeFirstColour = 2,
  CodeSecondColour = 3,
};

}  // namespace r50

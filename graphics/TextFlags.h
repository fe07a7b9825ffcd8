#pragma once

#include <cstdint>

namespace r50 {

// Flags of the text drawing operations. (x, y) is the top-left corner of the text block unless
// a flag moves it; widths and heights are the measured block's, metrics the current font's.
enum TextFlag : std::uint32_t {
  TextCentreX = 0x001,        // x -= width / 2
  TextCentreY = 0x002,        // y -= height / 2
  TextColourSlot = 0x004,     // colour from slot 10 (12 with 0x010, 14 with 0x020, 15 with both)
  TextColourSecond = 0x010,   // see TextColourSlot
  TextShadow = 0x020,         // without TextColourSlot: drop shadow; with it, see there
  TextRight = 0x040,          // x is the text's last column
  TextBottom = 0x080,         // y is the text's last row
  TextCapitalsBottom = 0x100, // y += lineHeight - ascent - descent - height + 1
  TextMiddle = 0x200,         // y -= (ascent + 2 x descent - lineHeight + height) / 2
  TextHalo = 0x400,           // rings in slot-2 colour first, then the bodies
  TextAboveDescent = 0x800,   // y -= descent
};

// Which layout routine places the glyphs.
enum TextLayout : int {
  TextLayoutMain = 0,
  TextLayoutAlternative = 1,  // any value but 0
};

}  // namespace r50

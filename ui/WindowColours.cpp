#include "ui/WindowColours.h"

#include <array>

#include "graphics/ColourSlot.h"

namespace r50 {

namespace {

// The ColourId of each colour slot. Bevels are lit from the top left: highlight and light
// edges there, dark and shadow at the bottom right. The two alternative fills mark the focus
// (11 while the window is active, 13 otherwise) under the text colours 10 and 12; slots 3, 4,
// 14 and 15 colour a disabled control's text (embossed front and shadow, and on either focus
// fill).
constexpr std::array<ColourId, kColourSlots> kWindowColours = {
    2,   // pen
    7,   // text
    5,   // halo
    15,  // disabled text, front
    16,  // disabled text, shadow
    6,   // window fill
    3,   // bevel dark edge
    1,   // bevel light inner edge
    8,   // bevel shadow inner edge
    9,   // bevel highlight edge
    10,  // text on the active focus
    13,  // active focus fill
    12,  // text on the inactive focus
    14,  // inactive focus fill
    17,  // disabled text on the active focus
    18,  // disabled text on the inactive focus
    5,   // image outline
};

constexpr int kToolkitImageGroup = 0;
constexpr int kCheckerImage = 0;
constexpr FontId kWindowFont = 11;

}  // namespace

void applyWindowColours(Canvas& canvas) {
  for (int slot = 0; slot < kColourSlots; ++slot) canvas.setColour(slot, kWindowColours[static_cast<std::size_t>(slot)]);
  canvas.setFont(kWindowFont);
  canvas.selectImageGroup(kToolkitImageGroup);
  canvas.setPattern(kCheckerImage);
  canvas.setClip(0, 0, 0x7FFF, 0x7FFF);
}

}  // namespace r50

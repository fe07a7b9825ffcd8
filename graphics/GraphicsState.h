#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "graphics/ColourSlot.h"
#include "graphics/PixelMap.h"
#include "graphics/Rect.h"

namespace r50 {

class BitmapFont;
class ImageGroup;

// The drawing parameters of a Surface. Saved and restored as a whole (a box style changes the
// pen freely and puts everything back).
struct GraphicsState {
  const BitmapFont* font = nullptr;
  Rect clip;  // inclusive
  // Fill pattern of box style 12 and colour source of the pattern pixel; may be empty.
  SharedHandle<PixelMap> pattern;
  std::uint8_t colours[kColourSlots] = {};
  const ImageGroup* imageGroup = nullptr;

  std::uint8_t colour(int slot) const { return colours[slot]; }
};

}  // namespace r50

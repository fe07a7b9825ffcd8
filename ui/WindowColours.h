#pragma once

#include "graphics/Canvas.h"

namespace r50 {

// Puts a window's Canvas into the drawing state every window starts its paint from: the
// window colours of the current palette in all 17 slots, font 11, the toolkit's image group 0
// with its checker as the pattern, and the clip over the whole Surface.
void applyWindowColours(Canvas& canvas);

}  // namespace r50

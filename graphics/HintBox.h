#pragma once

#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/Rect.h"

namespace r50 {

// The framed box of a short help text, wrapped to at most 154 pixels in font 11: the hint below
// the menu window and the pages selector, and the help balloon beside a control or menu item.
// Both leave the clip rectangle on the box and put text slot 1 back to ColourId 7 and the fill
// back to ColourId 6. True when the box was drawn or the text is empty; false when the Canvas
// has no Surface or the box does not fit on it.

// Centred below `anchor` (x is the box's centre, y its top), pushed right to stay on the
// Surface's left edge and up to stay above its bottom.
bool drawHintBox(Canvas& canvas, const String& text, Point anchor);

// Right of the anchor rectangle, ending one row above it, or starting one row below it when
// there is no room above; pushed left to stay on the Surface.
bool drawHelpBalloon(Canvas& canvas, const String& text, const Rect& anchor);

}  // namespace r50

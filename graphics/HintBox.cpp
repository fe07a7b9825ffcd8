/*
 * Draws a framed box of wrapped text on a Canvas's Surface in font 11 and the hint colours.
 * prepare wraps the text to 154 pixels and sizes the box with a 3-pixel border on each side, the
 * two entry points choose its top-left corner against the Surface's size, and drawBox clips to the
 * box, fills and frames it, writes the text and then sets the text and fill slots to ids 7 and 6.
 */
#include "graphics/HintBox.h"

#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsRegistry.h"
#include "graphics/TextMeasure.h"

namespace r50 {

namespace {

constexpr FontId kHintFont = 11;
constexpr int kHintWidth = 154;
constexpr int kBorder = 3;  // pixels between the frame and the text, frame included
constexpr ColourId kHintTextColour = 12;
constexpr ColourId kHintFillColour = 11;
constexpr ColourId kTextColour = 7;
constexpr ColourId kFillColour = 6;

struct Hint {
  String text;
  int width = 0;
  int height = 0;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
};

// Wraps the text and takes the Surface's size; false when there is no Surface.
bool prepare(Canvas& canvas, const String& text, Hint& hint) {
  std::int16_t width = 0, height = 0;
  if (!canvas.surface() || canvas.registry().surfaceSize(canvas.surface(), width, height) != 0) {
    return false;
  }
  const BitmapFont* font = fontOf(kHintFont);
  if (font == nullptr) return false;
  hint.text = wrapText(*font, text, kHintWidth);
  const TextSize block = measureText(*font, hint.text);
  // A 100 by 24 text block gives a 106 by 30 box.
  hint.width = block.width + 2 * kBorder;
  hint.height = block.height + 2 * kBorder;
  hint.surfaceWidth = width;
  hint.surfaceHeight = height;
  return true;
}

void drawBox(Canvas& canvas, const Hint& hint, int x1, int y1) {
  const int x2 = x1 + hint.width - 1;
  const int y2 = y1 + hint.height - 1;
  canvas.setClip(x1, y1, x2, y2);
  canvas.setColour(SlotPen, kHintTextColour);
  canvas.setColour(SlotFill, kHintFillColour);
  canvas.setColour(SlotText, kHintTextColour);
  canvas.box(x1, y1, x2, y2, BoxFramedFill);
  canvas.setFont(kHintFont);
  canvas.drawText(x1 + kBorder, y1 + kBorder, hint.text, 0, 0);
  canvas.setColour(SlotText, kTextColour);
  canvas.setColour(SlotFill, kFillColour);
}

}  // namespace

bool drawHintBox(Canvas& canvas, const String& text, Point anchor) {
  // Empty text counts as success with nothing drawn.
  if (text.isEmpty()) return true;
  Hint hint;
  if (!prepare(canvas, text, hint)) return false;
  // Centred on the anchor's x, moved right to 0 if it would start left of the Surface, and moved
  // up so its bottom fits; false when it is taller than the Surface.
  int x1 = anchor.x - (hint.width >> 1);
  if (x1 < 0) x1 = 0;
  int y1 = anchor.y;
  if (y1 + hint.height - 1 >= hint.surfaceHeight) y1 = hint.surfaceHeight - hint.height;
  if (y1 < 0) return false;
  drawBox(canvas, hint, x1, y1);
  return true;
}

bool drawHelpBalloon(Canvas& canvas, const String& text, const Rect& anchor) {
  if (text.isEmpty()) return true;
  Hint hint;
  if (!prepare(canvas, text, hint)) return false;
  // Placed just right of the anchor, shifted left if it would pass the Surface's right edge; false
  // when it is wider than the Surface.
  int x1 = anchor.x2 + 1;
  if (x1 + hint.width - 1 >= hint.surfaceWidth) x1 = hint.surfaceWidth - hint.width;
  if (x1 < 0) return false;
  // Placed above the anchor, or just below it when there is no room above; false when the lower
  // place also runs past the bottom.
  int y1 = anchor.y1 - hint.height;
  if (y1 < 0) y1 = anchor.y2 + 1;
  if (y1 + hint.height - 1 >= hint.surfaceHeight) return false;
  drawBox(canvas, hint, x1, y1);
  return true;
}

}  // namespace r50

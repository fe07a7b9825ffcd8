#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "graphics/BitmapFont.h"
#include "graphics/Rect.h"
#include "graphics/Surface.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"

namespace r50 {

// Draws texts on a Surface in its current font and colour slots. Nothing is drawn without a
// font or for an empty text; everything is clipped to the Surface's clip rectangle.
class TextPainter {
 public:
  explicit TextPainter(Surface& surface) : surface_(surface), font_(surface.state().font) {}

  // A text at (x, y) with TextFlags, by the main layout (selector 0) or the alternative one.
  // Colours: the drop shadow (TextShadow without TextColourSlot) draws the text at (x+1, y+1) in
  // slot 4 and then at (x, y) in slot 3; TextHalo draws the glyph rings in slot 2 first (unless
  // slot 2 is 1, which switches halos off) and then the bodies in slot 1; otherwise the bodies
  // take slot 1 or the slot TextColourSlot chooses.
  void drawText(int x, int y, const String& text, std::uint32_t flags, int selector);

  // A one-line text with the characters first..last selected: their rectangle (the text's
  // height plus `above` and `below` rows, and a gap of one spacing on either side of the range)
  // is filled in slot 11 (13 with TextColourSecond), the selected characters take slot 10
  // (14 with TextShadow; with TextColourSecond 12, or 15 with TextShadow) and the others slot 1.
  void drawTextSelected(Point at, const String& text, int first, int last, std::uint32_t flags,
                        int above, int below);

  // A text on a ring Surface: glyphs that cross the right or bottom edge continue at the left
  // or top. Rings in slot 2 first, then bodies in slot 1.
  void drawTextWrapped(Point at, const String& text);

  // A text turned by 90 degrees so that it reads upwards: the main layout and its flags apply
  // in the text's own frame, whose x runs up the Surface from y and whose y runs right from x.
  // Colours as drawText; clipped pixel by pixel.
  void drawTextTurned(int x, int y, const String& text, std::uint32_t flags);

 private:
  // The top-left of the text block's glyph cells (halo not counted) for the main layout.
  Point mainOrigin(int x, int y, const TextSize& size, std::uint32_t flags) const;
  void mainPass(int x, int y, const String& text, std::uint32_t flags, std::uint8_t body,
                std::uint8_t ring);
  void alternativePass(int x, int y, const String& text, std::uint32_t flags, std::uint8_t body,
                       std::uint8_t ring);
  void pass(int x, int y, const String& text, std::uint32_t flags, int selector, std::uint8_t body,
            std::uint8_t ring);
  // Copies one glyph with its halo at pen position (penX, penY) of the line's top-left.
  void placeGlyph(int penX, int penY, const GlyphRecord& glyph, std::uint8_t body,
                  std::uint8_t ring);
  void turnedPass(int x, int y, const String& text, std::uint32_t flags, int shift, std::uint8_t body,
                  std::uint8_t ring);
  std::uint8_t slot(int slot) const { return surface_.colour(slot); }

  Surface& surface_;
  const BitmapFont* font_;
};

}  // namespace r50

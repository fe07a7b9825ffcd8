/*
 * Draws bitmap-font text onto a Surface in the colours of its slots. drawText and drawTextTurned
 * choose one of three colour schemes: a drop shadow, a halo ring pass followed by a body pass, or
 * a single body pass. Each pass gets a body and a ring colour, either of which may be the
 * transparent code. Every pass measures the block with measureText and starts the pen one halo up
 * and left of the block origin, so each glyph's ring border surrounds it. At each line break the
 * pen returns to the line start one lineAdvance lower. Horizontal and vertical layouts, selection
 * drawing and wrap-around drawing share placeGlyph or the same nibble decoding.
 */
#include "graphics/TextPainter.h"

#include <algorithm>

#include "graphics/ColourSlot.h"

namespace r50 {

namespace {

constexpr std::uint8_t kTransparent = CodeTransparent;

// Floor division by two, so that centring a block of odd or negative size moves it the same way
// on both sides of zero.
constexpr int half(int value) {
  // An arithmetic shift on a signed int, which C++20 defines: half(5) is 2 and half(-5) is -3.
  return value >> 1;
}

// The slot of a single pass's body colour.
int bodySlot(std::uint32_t flags) {
  // Without TextColourSlot the body is the plain text slot. Otherwise TextColourSecond and
  // TextShadow pick one of four alternates, with both set giving the fourth.
  if ((flags & TextColourSlot) == 0) return SlotText;
  const bool second = (flags & TextColourSecond) != 0;
  const bool third = (flags & TextShadow) != 0;
  if (second && third) return SlotTextAlternate4;
  if (third) return SlotTextAlternate3;
  if (second) return SlotTextAlternate2;
  return SlotTextAlternate;
}

bool meetsClip(const Rect& clip, int x, int y, int w, int h) {
  // The box covers x..x+w-1 and y..y+h-1 inclusive, and a box with no width or height never meets
  // the clip.
  return w > 0 && h > 0 && x <= clip.x2 && y <= clip.y2 && x + w - 1 >= clip.x1 &&
         y + h - 1 >= clip.y1;
}

}  // namespace

void TextPainter::drawText(int x, int y, const String& text, std::uint32_t flags, int selector) {
  if (font_ == nullptr || text.isEmpty()) return;
  // The shadow copy is drawn first, one pixel right and down, so the front copy covers it where
  // they overlap.
  if ((flags & TextShadow) != 0 && (flags & TextColourSlot) == 0) {
    pass(x + 1, y + 1, text, flags, selector, slot(SlotShadow), kTransparent);
    pass(x, y, text, flags, selector, slot(SlotShadowFront), kTransparent);
  } else if ((flags & TextHalo) != 0) {
    // The ring pass draws only halo pixels (body transparent) and runs before the bodies, so no
    // glyph's ring covers a neighbouring glyph's body. A transparent halo slot skips this pass.
    if (slot(SlotHalo) != kTransparent) {
      pass(x, y, text, flags, selector, kTransparent, slot(SlotHalo));
    }
    pass(x, y, text, flags & ~std::uint32_t{TextHalo}, selector, slot(SlotText), kTransparent);
  } else {
    pass(x, y, text, flags, selector, slot(bodySlot(flags)), kTransparent);
  }
}

void TextPainter::pass(int x, int y, const String& text, std::uint32_t flags, int selector,
                       std::uint8_t body, std::uint8_t ring) {
  if (selector == TextLayoutMain) {
    mainPass(x, y, text, flags, body, ring);
  } else {
    alternativePass(x, y, text, flags, body, ring);
  }
}

Point TextPainter::mainOrigin(int x, int y, const TextSize& size, std::uint32_t flags) const {
  const BitmapFont& font = *font_;
  // The adjustments add up independently. For a width of 11, TextCentreX moves x by -5. TextRight
  // adds 1 - 11, so x becomes the last column.
  if (flags & TextCentreX) x -= half(size.width);
  if (flags & TextCentreY) y -= half(size.height);
  if (flags & TextRight) x += 1 - size.width;
  if (flags & TextBottom) y += 1 - size.height;
  if (flags & TextCapitalsBottom) {
    y += font.lineHeight() - font.ascent() - font.descent() - size.height + 1;
  }
  if (flags & TextMiddle) {
    // Shifted right by one, as in half, so an odd sum rounds toward minus infinity.
    y -= (font.ascent() + 2 * font.descent() - font.lineHeight() + size.height) >> 1;
  }
  if (flags & TextAboveDescent) y -= font.descent();
  return Point{x, y};
}

void TextPainter::mainPass(int x, int y, const String& text, std::uint32_t flags, std::uint8_t body,
                           std::uint8_t ring) {
  const BitmapFont& font = *font_;
  const int halo = font.halo();
  const TextSize size = measureText(font, text);
  const Point origin = mainOrigin(x, y, size, flags);
  // Glyph cells carry a halo border on each side, so the pen starts one halo before the block and
  // the cull box is 2 x halo larger.
  const int startX = origin.x - halo;
  int penX = startX;
  int penY = origin.y - halo;
  const Rect& clip = surface_.clip();
  // The whole pass is skipped when the halo-padded block misses the clip.
  if (!meetsClip(clip, startX, penY, size.width + 2 * halo, size.height + 2 * halo)) return;
  for (const TextCell cell : text.cells()) {
    if (isLineBreak(cell)) {
      penX = startX;
      penY += font.lineAdvance();
      // Lines below the clip can draw nothing, so the rest of the text is skipped. Lines above the
      // clip are still walked.
      if (penY > clip.y2) return;
      continue;
    }
    const GlyphRecord glyph = font.glyph(cell);
    placeGlyph(penX, penY, glyph, body, ring);
    penX += glyph.width + font.spacing();
  }
}

void TextPainter::alternativePass(int x, int y, const String& text, std::uint32_t flags,
                                  std::uint8_t body, std::uint8_t ring) {
  // Positions in 1/64 pixel; glyphs land on whole pixels, rounded toward minus infinity.
  constexpr int kUnit = 64;
  const BitmapFont& font = *font_;
  const int halo = font.halo();
  const TextSize size = measureText(font, text);
  // Every vertical adjustment is a whole number of pixels times 64, so fy >> 6 is exact and the
  // vertical position never rounds. The vertical flags use font metrics rather than the block's
  // layout: TextBottom lifts by lineHeight - 1 whatever the number of lines.
  int fx = x * kUnit;
  int fy = y * kUnit;
  if (flags & TextMiddle) fy -= ((font.ascent() & ~1) / 2 + font.descent()) * kUnit;
  if (flags & TextCentreY) fy -= ((size.height & ~1) / 2) * kUnit;
  if (flags & TextBottom) fy -= (font.lineHeight() - 1) * kUnit;
  if (flags & TextCapitalsBottom) fy -= (font.ascent() + font.descent() - 1) * kUnit;
  if (flags & TextAboveDescent) fy -= font.descent() * kUnit;
  // This can leave half a pixel. With x = 10 and width 5, fx = 640 - 160 = 480, and 480 >> 6
  // places the glyph at 7.
  if (flags & TextCentreX) fx -= size.width * kUnit / 2;
  if (flags & TextRight) fx -= size.width * kUnit;
  fx -= halo * kUnit;
  fy -= halo * kUnit;

  const Rect& clip = surface_.clip();
  const int startX = fx;
  int penY = fy >> 6;
  // The cull box here is one column wider than the one mainPass uses.
  if (!meetsClip(clip, fx >> 6, penY, size.width + 2 * halo + 1, size.height + 2 * halo)) return;
  for (const TextCell cell : text.cells()) {
    if (isLineBreak(cell)) {
      fx = startX;
      penY += font.lineAdvance();
      if (penY > clip.y2) return;
      continue;
    }
    const GlyphRecord glyph = font.glyph(cell);
    placeGlyph(fx >> 6, penY, glyph, body, ring);
    // The pen keeps its fraction from one glyph to the next, so each glyph lands at the floor of
    // its own exact position.
    fx += (glyph.width + font.spacing()) * kUnit;
  }
}

void TextPainter::placeGlyph(int penX, int penY, const GlyphRecord& glyph, std::uint8_t body,
                             std::uint8_t ring) {
  // Cells without pixels draw nothing, but callers still advance the pen by their width.
  if (!glyph.hasPixels()) return;
  const int halo = font_->halo();
  surface_.copyCodes(penX, penY + glyph.top, glyph.width + 2 * halo, glyph.height + 2 * halo,
                     font_->pixels(glyph), 0, static_cast<std::uint32_t>(glyph.stride), body, ring);
}

void TextPainter::drawTextSelected(Point at, const String& text, int first, int last,
                                   std::uint32_t flags, int above, int below) {
  if (font_ == nullptr || text.isEmpty()) return;
  const BitmapFont& font = *font_;
  const int halo = font.halo();
  const int spacing = font.spacing();
  const TextRange range = measureRange(font, text, first, last);
  // The selection test uses the arguments as passed, while measureRange has clamped its own
  // copies.
  const bool selection = first <= last && first < text.length() && last >= 0;
  // The block is widened by the two spacing gaps the loop below inserts around the range, so
  // alignment flags place the widened text.
  const TextSize block{range.block.width + (selection ? 2 * spacing : 0), range.block.height};
  const Point origin = mainOrigin(at.x, at.y, block, flags);
  // mainOrigin has already lifted the text by the descent, so the rows added above shrink by the
  // same amount and never drop below 0.
  if (flags & TextAboveDescent) above = std::max(0, above - font.descent());

  const bool second = (flags & TextColourSecond) != 0;
  const bool third = (flags & TextShadow) != 0;
  if (selection) {
    const Rect& clip = surface_.clip();
    const int x1 = std::max<int>(origin.x + range.x, clip.x1);
    // The fill spans the range's advances plus both gaps. It is cut to the clip and drawn only
    // when it is not empty.
    const int x2 = std::min<int>(origin.x + range.x + range.width + 2 * spacing - 1, clip.x2);
    const int y1 = std::max<int>(origin.y - above, clip.y1);
    const int y2 = std::min<int>(origin.y + block.height - 1 + below, clip.y2);
    if (x1 <= x2 && y1 <= y2) {
      surface_.fillRows(x1, y1, x2, y2, slot(second ? SlotFillAlternate2 : SlotFillAlternate));
    }
  }
  const int selectedSlot = second ? (third ? SlotTextAlternate4 : SlotTextAlternate2)
                                  : (third ? SlotTextAlternate3 : SlotTextAlternate);
  int penX = origin.x - halo;
  int penY = origin.y - halo;
  for (int i = 0; i < text.length(); ++i) {
    const TextCell cell = text.at(static_cast<std::int16_t>(i));
    if (isLineBreak(cell)) {
      penX = origin.x - halo;
      penY += font.lineAdvance();
      continue;
    }
    const bool selected = selection && i >= first && i <= last;
    // One spacing before the first selected cell and one after the last open the gaps that the
    // fill rectangle includes.
    if (selection && i == first) penX += spacing;
    const GlyphRecord glyph = font.glyph(cell);
    placeGlyph(penX, penY, glyph, slot(selected ? selectedSlot : SlotText), kTransparent);
    penX += glyph.width + spacing;
    if (selection && i == last) penX += spacing;
  }
}

void TextPainter::drawTextWrapped(Point at, const String& text) {
  if (font_ == nullptr || text.isEmpty()) return;
  const BitmapFont& font = *font_;
  const int halo = font.halo();
  // Two passes: first rings only in the halo slot, then bodies only in the text slot. No halo
  // switch or clip test applies here; copyCodesWrapped handles the edges.
  const std::uint8_t colours[2][2] = {{kTransparent, slot(SlotHalo)},
                                      {slot(SlotText), kTransparent}};
  for (const auto& [body, ring] : colours) {
    int penX = at.x - halo;
    int penY = at.y - halo;
    for (const TextCell cell : text.cells()) {
      if (isLineBreak(cell)) {
        penX = at.x - halo;
        penY += font.lineAdvance();
        continue;
      }
      const GlyphRecord glyph = font.glyph(cell);
      if (glyph.hasPixels()) {
        surface_.copyCodesWrapped(penX, penY + glyph.top, glyph.width + 2 * halo,
                                  glyph.height + 2 * halo, font.pixels(glyph), 0,
                                  static_cast<std::uint32_t>(glyph.stride), body, ring);
      }
      penX += glyph.width + font.spacing();
    }
  }
}

void TextPainter::drawTextTurned(int x, int y, const String& text, std::uint32_t flags) {
  if (font_ == nullptr || text.isEmpty()) return;
  if ((flags & TextShadow) != 0 && (flags & TextColourSlot) == 0) {
    turnedPass(x, y, text, flags, 1, slot(SlotShadow), kTransparent);
    turnedPass(x, y, text, flags, 0, slot(SlotShadowFront), kTransparent);
  } else if ((flags & TextHalo) != 0) {
    // Like drawText, the ring pass runs first and only when the halo slot is not transparent.
    if (slot(SlotHalo) != kTransparent) turnedPass(x, y, text, flags, 0, kTransparent, slot(SlotHalo));
    turnedPass(x, y, text, flags, 0, slot(SlotText), kTransparent);
  } else {
    turnedPass(x, y, text, flags, 0, slot(bodySlot(flags)), kTransparent);
  }
}

void TextPainter::turnedPass(int x, int y, const String& text, std::uint32_t flags, int shift,
                             std::uint8_t body, std::uint8_t ring) {
  const BitmapFont& font = *font_;
  const int halo = font.halo();
  const TextSize size = measureText(font, text);
  // The block's top-left in the text's own frame, as the main layout places it.
  const Point origin = mainOrigin(shift, shift, size, flags);
  const Rect& clip = surface_.clip();
  const int startU = origin.x - halo;
  int penU = startU;
  int penV = origin.y - halo;
  for (const TextCell cell : text.cells()) {
    if (isLineBreak(cell)) {
      penU = startU;
      penV += font.lineAdvance();
      continue;
    }
    const GlyphRecord glyph = font.glyph(cell);
    if (glyph.hasPixels()) {
      const std::uint8_t* pixels = font.pixels(glyph);
      const int w = glyph.width + 2 * halo, h = glyph.height + 2 * halo;
      for (int gy = 0; gy < h; ++gy) {
        // Text frame (u, v) lands on the Surface at (x + v, y - u).
        const int sx = x + penV + glyph.top + gy;
        if (sx < clip.x1 || sx > clip.x2) continue;
        for (int gx = 0; gx < w; ++gx) {
          const int sy = y - (penU + gx);
          if (sy < clip.y1 || sy > clip.y2) continue;
          // Pixels are 4-bit codes packed two per byte; the even index is the high nibble.
          const std::uint32_t nibble = static_cast<std::uint32_t>(gy * glyph.stride + gx);
          const std::uint8_t byte = pixels[nibble >> 1];
          const std::uint8_t code = (nibble & 1u) != 0 ? (byte & 0x0F) : (byte >> 4);
          // Only the two colour codes draw, as body and ring; every other code, and a transparent
          // body or ring, leaves the Surface untouched.
          const std::uint8_t colour = code == CodeFirstColour ? body : code == CodeSecondColour ? ring : kTransparent;
          if (colour != kTransparent) surface_.fillRows(sx, sy, sx, sy, colour);
        }
      }
    }
    penU += glyph.width + font.spacing();
  }
}

}  // namespace r50

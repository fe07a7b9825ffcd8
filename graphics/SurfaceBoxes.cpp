// The 26 box styles of a Surface: fills, bevels, frames and splits.
#include <algorithm>
#include <utility>

#include "graphics/NibbleCopy.h"
#include "graphics/Surface.h"

namespace r50 {

// Outer and inner edges of a bevel: the top row and left column of each ring in the first two
// slots, the right column and bottom row in the other two, drawn in that order; then the fill
// (none when `fill` is negative).
void Surface::bevel(int x1, int y1, int x2, int y2, int outerTopLeft, int innerTopLeft,
                    int outerBottomRight, int innerBottomRight, int fill) {
  const std::uint8_t* colours = state_.colours;
  spanClipped(x1, y1, x2, colours[outerTopLeft]);
  columnClipped(x1, y1 + 1, y2 - 1, colours[outerTopLeft]);
  spanClipped(x1 + 1, y1 + 1, x2 - 1, colours[innerTopLeft]);
  columnClipped(x1 + 1, y1 + 2, y2 - 2, colours[innerTopLeft]);
  columnClipped(x2, y1, y2, colours[outerBottomRight]);
  spanClipped(x1, y2, x2, colours[outerBottomRight]);
  columnClipped(x2 - 1, y1 + 1, y2 - 1, colours[innerBottomRight]);
  spanClipped(x1 + 1, y2 - 1, x2 - 1, colours[innerBottomRight]);
  if (fill >= 0) fillRect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, colours[fill]);
}

namespace {

constexpr int kNoFill = -1;

// The fill of a bevelled style: the fill slot, one of its alternates, or none.
int bevelFill(int style) {
  switch (style) {
    case BoxRaisedAlternate:
    case BoxSunkenAlternate:
    case BoxThinRaisedAlternate:
    case BoxThinSunkenAlternate:
      return SlotFillAlternate;
    case BoxRaisedAlternate2:
    case BoxSunkenAlternate2:
    case BoxThinRaisedAlternate2:
    case BoxThinSunkenAlternate2:
      return SlotFillAlternate2;
    case BoxRaisedEmpty:
    case BoxSunkenEmpty:
      return kNoFill;
    default:
      return SlotFill;
  }
}

}  // namespace

void Surface::box(int x1, int y1, int x2, int y2, int style) {
  // The box may change any part of the drawing state; it is all put back at the end.
  const GraphicsState saved = state_;
  const std::uint8_t* colours = state_.colours;
  switch (style) {
    case BoxFillAlternate:
      fillRect(x1, y1, x2, y2, colours[SlotFillAlternate]);
      break;
    case BoxFillAlternate2:
      fillRect(x1, y1, x2, y2, colours[SlotFillAlternate2]);
      break;
    case BoxRaised:
    case BoxRaisedAlternate:
    case BoxRaisedAlternate2:
    case BoxRaisedEmpty:
      if (y2 - y1 + 1 > 3) {
        bevel(x1, y1, x2, y2, SlotBevelHighlight, SlotBevelLight, SlotBevelDark, SlotBevelShadow, bevelFill(style));
      }
      break;
    case BoxSunken:
    case BoxSunkenAlternate:
    case BoxSunkenAlternate2:
    case BoxSunkenEmpty:
      if (y2 - y1 + 1 > 3) {
        bevel(x1, y1, x2, y2, SlotBevelShadow, SlotBevelDark, SlotBevelHighlight, SlotBevelLight, bevelFill(style));
      }
      break;
    case BoxEtched:
      etchedBox(x1, y1, x2, y2);
      break;
    case BoxPattern:
      patternBox(x1, y1, x2, y2);
      break;
    case BoxFrame:
      frameBox(x1, y1, x2, y2);
      break;
    case BoxThinRaised:
    case BoxThinRaisedAlternate:
    case BoxThinRaisedAlternate2:
      thinRaisedBox(x1, y1, x2, y2, bevelFill(style));
      break;
    case BoxThinSunken:
    case BoxThinSunkenAlternate:
    case BoxThinSunkenAlternate2:
      thinSunkenBox(x1, y1, x2, y2, bevelFill(style));
      break;
    case BoxFramedFill:
      fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colours[SlotFill]);
      ring(x1, y1, x2, y2, colours[SlotPen]);
      break;
    case BoxSplitHorizontal:
      splitAcross(x1, y1, x2, y2);
      break;
    case BoxSplitVertical:
      splitDown(x1, y1, x2, y2);
      break;
    case BoxDoubleBevel:
      doubleBevelBox(x1, y1, x2, y2);
      break;
    case BoxDoubleFrame:
      doubleFrameBox(x1, y1, x2, y2);
      break;
    case BoxNone:
      break;
    default:
      fillRect(x1, y1, x2, y2, colours[SlotFill]);
      break;
  }
  state_ = saved;
}

// A groove around the box: a light ring one pixel down and right of a shadow ring.
void Surface::etchedBox(int x1, int y1, int x2, int y2) {
  if (y2 - y1 + 1 <= 3) return;
  const std::uint8_t light = state_.colours[SlotBevelLight], shadow = state_.colours[SlotBevelShadow];
  spanClipped(x1 + 1, y1 + 1, x2, light);
  spanClipped(x1 + 1, y2, x2, light);
  columnClipped(x1 + 1, y1 + 2, y2, light);
  columnClipped(x2, y1 + 2, y2, light);
  spanClipped(x1, y1, x2 - 1, shadow);
  spanClipped(x1, y2 - 1, x2 - 1, shadow);
  columnClipped(x1, y1 + 1, y2 - 2, shadow);
  columnClipped(x2 - 1, y1 + 1, y2 - 2, shadow);
}

// A frame in the pen; its sides are drawn even when the box is reversed across.
void Surface::frameBox(int x1, int y1, int x2, int y2) {
  const std::uint8_t pen = state_.colours[SlotPen];
  spanClipped(x1, y1, x2, pen);
  columnClipped(x1, y1 + 1, y2 - 1, pen);
  columnClipped(x2, y1 + 1, y2 - 1, pen);
  spanClipped(x1, y2, x2, pen);
}

// The pattern tiled over the box and copied with its codes, as a stored image is: code 1 leaves
// the Surface as it was, 2 takes the first colour (the pen), 3 the second (the fill).
void Surface::patternBox(int x1, int y1, int x2, int y2) {
  const PixelMap* pattern = state_.pattern.get();
  if (pattern == nullptr || !pattern->valid()) return;
  const NibbleTranslation codes = NibbleTranslation::imageCodes(state_.colours[SlotPen], state_.colours[SlotFill]);
  const Rect& c = state_.clip;
  const int left = std::max(x1, static_cast<int>(c.x1)), right = std::min(x2, static_cast<int>(c.x2));
  const int top = std::max(y1, static_cast<int>(c.y1)), bottom = std::min(y2, static_cast<int>(c.y2));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const std::uint8_t v = codes.nibble(pattern->pixel(x & (pattern->width() - 1), y & (pattern->height() - 1)));
      if (v != NibbleTranslation::kSkip) pixels_.setPixel(x, y, v);
    }
  }
}

// One-pixel bevels around a fill: light top and left, dark right and bottom.
void Surface::thinRaisedBox(int x1, int y1, int x2, int y2, int fill) {
  if (y2 - y1 + 1 <= 1) return;
  const std::uint8_t* colours = state_.colours;
  spanClipped(x1, y1, x2, colours[SlotBevelLight]);
  columnClipped(x1, y1 + 1, y2 - 1, colours[SlotBevelLight]);
  columnClipped(x2, y1, y2, colours[SlotBevelDark]);
  spanClipped(x1, y2, x2, colours[SlotBevelDark]);
  fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colours[fill]);
}

// One-pixel bevels around a fill: shadow top and left, light right and bottom.
void Surface::thinSunkenBox(int x1, int y1, int x2, int y2, int fill) {
  if (y2 - y1 + 1 <= 1) return;
  const std::uint8_t* colours = state_.colours;
  spanClipped(x1, y1, x2 - 1, colours[SlotBevelShadow]);
  columnClipped(x1, y1, y2 - 1, colours[SlotBevelShadow]);
  columnClipped(x2, y1, y2, colours[SlotBevelLight]);
  spanClipped(x1, y2, x2, colours[SlotBevelLight]);
  fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colours[fill]);
}

// A groove across the box: shadow above, light below, a dark and a highlight row between.
void Surface::splitAcross(int x1, int y1, int x2, int y2) {
  const int h = y2 - y1 + 1;
  if (h < 4) return;
  const std::uint8_t* colours = state_.colours;
  const int a = (h - 4) / 2, b = h - 4 - a, r = y1 + a + 1;
  const std::uint8_t shadow = colours[SlotBevelShadow], light = colours[SlotBevelLight];
  spanClipped(x1 + 1, y1, x2 - 1, shadow);
  for (int y = y1 + 1; y <= y1 + a; ++y) spanClipped(x1, y, x2, shadow);
  pixelClipped(x1, r, shadow);
  pixelClipped(x2, r, shadow);
  spanClipped(x1 + 1, r, x2 - 1, colours[SlotBevelDark]);
  spanClipped(x1 + 1, r + 1, x2 - 1, colours[SlotBevelHighlight]);
  pixelClipped(x1, r + 1, light);
  pixelClipped(x2, r + 1, light);
  for (int y = y2 - b; y <= y2 - 1; ++y) spanClipped(x1, y, x2, light);
  spanClipped(x1 + 1, y2, x2 - 1, light);
}

// The same groove down the box: shadow left, light right.
void Surface::splitDown(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1 + 1;
  if (w < 4 || y2 - y1 + 1 <= 1) return;
  const std::uint8_t* colours = state_.colours;
  const int a = (w - 4) / 2, b = w - 4 - a, c = x1 + a + 1;
  const std::uint8_t shadow = colours[SlotBevelShadow], light = colours[SlotBevelLight];
  columnClipped(x1, y1 + 1, y2 - 1, shadow);
  for (int x = x1 + 1; x <= x1 + a; ++x) columnClipped(x, y1, y2, shadow);
  pixelClipped(c, y1, shadow);
  pixelClipped(c, y2, shadow);
  columnClipped(c, y1 + 1, y2 - 1, colours[SlotBevelDark]);
  columnClipped(c + 1, y1 + 1, y2 - 1, colours[SlotBevelHighlight]);
  pixelClipped(c + 1, y1, light);
  pixelClipped(c + 1, y2, light);
  for (int x = x2 - b; x <= x2 - 1; ++x) columnClipped(x, y1, y2, light);
  columnClipped(x2, y1 + 1, y2 - 1, light);
}

// Five rings deep: highlight and light outside, a band of the fill, shadow and dark inside.
void Surface::doubleBevelBox(int x1, int y1, int x2, int y2) {
  if (y2 - y1 + 1 <= 9) return;
  constexpr int kRings[5] = {SlotBevelHighlight, SlotBevelLight, SlotFill, SlotBevelShadow, SlotBevelDark};
  for (int k = 0; k < 5; ++k) ring(x1 + k, y1 + k, x2 - k, y2 - k, state_.colours[kRings[k]]);
  fillRect(x1 + 5, y1 + 5, x2 - 5, y2 - 5, state_.colours[SlotFill]);
}

// A light ring, a dark ring inside it, and the fill.
void Surface::doubleFrameBox(int x1, int y1, int x2, int y2) {
  if (y2 - y1 + 1 <= 3) return;
  ring(x1, y1, x2, y2, state_.colours[SlotBevelLight]);
  ring(x1 + 1, y1 + 1, x2 - 1, y2 - 1, state_.colours[SlotBevelDark]);
  fillRect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, state_.colours[SlotFill]);
}

}  // namespace r50

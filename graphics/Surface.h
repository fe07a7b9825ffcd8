#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"
#include "graphics/ColourSlot.h"
#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsState.h"
#include "graphics/NibbleCopy.h"
#include "graphics/PixelMap.h"
#include "graphics/Rect.h"
#include "kernel/Mutex.h"

namespace r50 {

class SurfaceBudget;

// A drawing target of 4 bits per pixel with its own clip rectangle and drawing state: the LCD
// screen buffer, a window's back buffer or a scrolling sonar chart. All drawing of the unit ends
// here; a Canvas names a Surface and forwards to it.
//
// Coordinates are pixels. Operations documented as unclipped trust their arguments (callers keep
// them inside the Surface); every other operation writes only inside the clip rectangle.
// Drawing takes no lock: a Surface is drawn by one task at a time. The ring copies (copyFrom and
// the wrapped copies) take this Surface's lock, and then the source's, for the copy.
class Surface : public HeapObject {
 public:
  // A Surface over `pixels` (with `mask` when it has one). `memoryBytes` are returned to
  // `budget` (when given) and the shared screen buffer is given back (when `holdsScreen`) as it
  // goes.
  Surface(PixelMap pixels, bool hasMask, SharedArray<std::uint32_t> mask,
          std::uint32_t memoryBytes, SurfaceBudget* budget, bool holdsScreen);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // A Surface with its own memory, charged to no budget (for tools and tests; the firmware gets
  // its Surfaces from the graphics registry). Empty when the size is below 1 or memory is missing.
  static SharedHandle<Surface> make(int width, int height, bool withMask = false);

  // Missing pixel data (or a missing mask that was asked for) makes a Surface invalid.
  bool valid() const { return pixels_.valid() && (!hasMask_ || !mask_.isNull()); }
  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  const PixelMap& pixels() const { return pixels_; }
  bool hasMask() const { return hasMask_; }
  std::uint32_t* mask() const { return mask_.data(); }
  std::uint32_t maskWordsPerRow() const { return maskWordsPerRow_; }
  std::uint32_t memoryBytes() const { return memoryBytes_; }
  Mutex& lock() { return lock_; }

  // Drawing state.
  GraphicsState& state() { return state_; }
  const GraphicsState& state() const { return state_; }
  // Slot numbers outside 0..16 are ignored.
  void setColour(int slot, std::uint8_t pixelValue);
  std::uint8_t colour(int slot) const { return state_.colours[slot]; }
  // Orders the corners and keeps the rectangle inside the Surface.
  void setClip(int x1, int y1, int x2, int y2);
  const Rect& clip() const { return state_.clip; }

  // Pixels. pixel() and plot() are unclipped; setPixel, dot and patternPixel are clipped.
  std::uint8_t pixel(int x, int y) const { return pixels_.pixel(x, y); }
  void plot(int x, int y) { pixels_.setPixel(x, y, state_.colours[SlotPen]); }
  void setPixel(int x, int y);
  void dot(int x, int y);  // 2 x 2 pixels from (x, y)
  // The pattern's own pixel (the pattern's size must be a power of two), unless it is code 1.
  void patternPixel(int x, int y);

  // Spans in the pen. hLine and vLine are unclipped and draw nothing for reversed ends; the
  // clipped forms order the ends and clamp them to the clip rectangle.
  void hLine(int x1, int y, int x2) { span(x1, y, x2, state_.colours[SlotPen]); }
  void vLine(int x, int y1, int y2);
  void hLineClipped(int x1, int y, int x2);
  void vLineClipped(int x, int y1, int y2);
  // Clipped spans over rows y1..y2 in `pixelValue`; the pen is kept.
  void fillRows(int x1, int y1, int x2, int y2, std::uint8_t pixelValue);

  // Lines, circles, boxes and triangles (see DrawingStyle.h).
  void line(int x1, int y1, int x2, int y2, int style, bool clip);
  void circle(int cx, int cy, int r, int style);
  void box(int x1, int y1, int x2, int y2, int style);
  void triangle(const Point (&points)[3], int style, int angleDegrees, Point origin, int scale);

  // Copies w x h pixels of a picture given by its bytes, start nibble and row step in nibbles
  // (a glyph, a stored image) to (x, y), clipped, translating image codes: 1 is not written,
  // 2 becomes `first` and 3 `second`.
  void copyCodes(int x, int y, int w, int h, const std::uint8_t* bytes, std::uint32_t nibble,
                 std::uint32_t nibblesPerRow, std::uint8_t first, std::uint8_t second);
  void copyImage(int x, int y, const PixelMap& image, std::uint8_t first, std::uint8_t second);
  // Every pixel of the image but code 1, in `colour`, clipped.
  void copySilhouette(int x, int y, const PixelMap& image, std::uint8_t colour);
  // The window (sx, sy, w, h) of `source` to (x, y), clipped; where the window leaves the
  // source, the fill colour. With `translate`, image codes: 1 not written, 2 the pen, 3 the fill.
  void copyView(int x, int y, int w, int h, const Surface& source, int sx, int sy, bool translate);
  // One ColourIndex per byte, through `pixelMap` (256 pixel values), clipped. With
  // `transparent`, byte 255 is not written and byte 254 takes the pen.
  void drawByteImage(int x, int y, int w, int h, const std::uint8_t* bytes,
                     const std::uint8_t* pixelMap, bool transparent);
  // A disc whose pixel colours follow each pixel's angle, from a template of r rows of r bytes
  // for the upper right quarter (255: no pixel). Values index `colours` (ColourIndexes through
  // `pixelMap`): upper right v, lower right period/2 - v, lower left period/2 + v, upper left
  // period - v, so `colours` needs period + 1 entries. Unclipped.
  void drawAngleDisc(int cx, int cy, const std::uint8_t* disc, int r, const ColourIndex* colours,
                     int period, const std::uint8_t* pixelMap);

  // Ring copies: this Surface as a torus. (x, y) is wrapped into the Surface and a block that
  // crosses the right or bottom edge continues at the left or top.
  void copyCodesWrapped(int x, int y, int w, int h, const std::uint8_t* bytes,
                        std::uint32_t nibble, std::uint32_t nibblesPerRow, std::uint8_t first,
                        std::uint8_t second);
  void copyImageWrapped(int x, int y, const PixelMap& image, std::uint8_t first, std::uint8_t second);
  // w x h pixels from the ring `source` at (sx, sy) to this ring at (x, y), nibbles as they are,
  // taking every 2^rowShift-th source row.
  void copyFrom(int x, int y, int w, int h, Surface& source, int sx, int sy, int rowShift);

  // Moves the content of the region (x, y, w, h), clipped to the Surface, by (dx, dy) inside it;
  // the part left uncovered takes the fill colour.
  void scroll(int x, int y, int w, int h, int dx, int dy);
  // Resamples the whole rows y1..y2 by the ratio a : b (b > a enlarges the top of the band over
  // all of it, b < a shrinks the band into its top and fills the rest). Unclipped.
  void stretchRows(int y1, int y2, int a, int b);

 private:
  std::uint8_t* row(int y) const { return pixels_.row(y); }
  std::uint32_t nibbleOf(int x, int y) const {
    return static_cast<std::uint32_t>(y) * pixels_.nibblesPerRow() + static_cast<std::uint32_t>(x);
  }
  // Unclipped span of `value`.
  void span(int x1, int y, int x2, std::uint8_t value) {
    if (x1 <= x2) fillNibbles(pixels_.bytes(), nibbleOf(x1, y), x2 - x1 + 1, value);
  }
  // Clipped span and column of `value`; nothing when the ends are reversed.
  void spanClipped(int x1, int y, int x2, std::uint8_t value);
  void columnClipped(int x, int y1, int y2, std::uint8_t value);
  void pixelClipped(int x, int y, std::uint8_t value);
  // Clipped fill of x1..x2, y1..y2.
  void fillRect(int x1, int y1, int x2, int y2, std::uint8_t value);
  // One-pixel clipped frame.
  void ring(int x1, int y1, int x2, int y2, std::uint8_t value);
  // The copy of w x h nibbles (through `translation`) onto (x, y), clipped.
  void copyClipped(int x, int y, int w, int h, const std::uint8_t* bytes, std::uint32_t nibble,
                   std::uint32_t nibblesPerRow, const NibbleTranslation* translation);
  void copyWrapped(int x, int y, int w, int h, const std::uint8_t* bytes, std::uint32_t nibble,
                   std::uint32_t nibblesPerRow, const NibbleTranslation& translation);
  bool clipSegment(int& x1, int& y1, int& x2, int& y2) const;
  void bevel(int x1, int y1, int x2, int y2, int outerTopLeft, int innerTopLeft,
             int outerBottomRight, int innerBottomRight, int fill);
  // The box styles that take more than a fill or a bevel.
  void etchedBox(int x1, int y1, int x2, int y2);
  void frameBox(int x1, int y1, int x2, int y2);
  void patternBox(int x1, int y1, int x2, int y2);
  void thinRaisedBox(int x1, int y1, int x2, int y2, int fill);
  void thinSunkenBox(int x1, int y1, int x2, int y2, int fill);
  void splitAcross(int x1, int y1, int x2, int y2);
  void splitDown(int x1, int y1, int x2, int y2);
  void doubleBevelBox(int x1, int y1, int x2, int y2);
  void doubleFrameBox(int x1, int y1, int x2, int y2);

  PixelMap pixels_;
  bool hasMask_ = false;
  SharedArray<std::uint32_t> mask_;
  std::uint32_t maskWordsPerRow_ = 0;
  std::uint32_t memoryBytes_ = 0;
  SurfaceBudget* budget_ = nullptr;
  bool holdsScreen_ = false;
  Mutex lock_;
  GraphicsState state_;
};

using SurfaceHandle = SharedHandle<Surface>;

}  // namespace r50

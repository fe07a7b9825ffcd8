/*
 * Draws 4-bit pixels into a PixelMap through a clip rectangle and colour slots kept in state_,
 * with an optional one-bit-per-pixel mask. The Clipped calls, the fills, copyClipped, copyView and
 * drawByteImage keep to the clip; vLine checks nothing, and scroll, stretchRows, the wrapped
 * copies and copyFrom look only at the Surface's own size. The wrapped copies and copyFrom wrap
 * coordinates at the edges and hold the Surface's mutex while writing.
 */
#include "graphics/Surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "graphics/SurfaceBudget.h"

namespace r50 {

// A mask row holds one bit per pixel rounded up to whole 32-bit words, so width 40 gives 2 words;
// the clip starts as the whole Surface.
Surface::Surface(PixelMap pixels, bool hasMask, SharedArray<std::uint32_t> mask,
                 std::uint32_t memoryBytes, SurfaceBudget* budget, bool holdsScreen)
    : pixels_(std::move(pixels)),
      hasMask_(hasMask),
      mask_(std::move(mask)),
      maskWordsPerRow_(hasMask ? static_cast<std::uint32_t>(pixels_.width() + 31) / 32 : 0),
      memoryBytes_(memoryBytes),
      budget_(budget),
      holdsScreen_(holdsScreen) {
  state_.clip = Rect{0, 0, static_cast<std::int16_t>(pixels_.width() - 1),
                     static_cast<std::int16_t>(pixels_.height() - 1)};
}

Surface::~Surface() {
  if (budget_ == nullptr) return;
  budget_->release(memoryBytes_);
  if (holdsScreen_) budget_->returnScreen();
}

SharedHandle<Surface> Surface::make(int width, int height, bool withMask) {
  // The limits keep width and height within the 16-bit fields of PixelMap and Rect.
  if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) return {};
  PixelMap pixels = PixelMap::make(width, height);
  if (!pixels.valid()) return {};
  SharedArray<std::uint32_t> mask;
  if (withMask) {
    mask = SharedArray<std::uint32_t>::make(static_cast<std::size_t>((width + 31) / 32) *
                                            static_cast<std::size_t>(height));
    if (mask.isNull()) return {};
  }
  return makeShared<Surface>(std::move(pixels), withMask, std::move(mask),
                             PixelMap::memoryBytesFor(width, height, withMask), nullptr, false);
}

void Surface::setColour(int slot, std::uint8_t pixelValue) {
  if (slot < 0 || slot >= kColourSlots) return;
  // Only the low nibble is kept, since a pixel holds 4 bits; slots outside the table are ignored.
  state_.colours[slot] = pixelValue & 0x0F;
}

void Surface::setClip(int x1, int y1, int x2, int y2) {
  // Corners may come in either order and are clamped to the Surface: setClip(50, -5, 10, 300) on
  // 100 x 200 gives 10..50 by 0..199. A rectangle wholly off the Surface ends with x1 > x2 or y1 >
  // y2.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width() - 1);
  y2 = std::min(y2, height() - 1);
  state_.clip = Rect{static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                     static_cast<std::int16_t>(x2), static_cast<std::int16_t>(y2)};
}

void Surface::pixelClipped(int x, int y, std::uint8_t value) {
  const Rect& c = state_.clip;
  if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
  pixels_.setPixel(x, y, value);
}

void Surface::setPixel(int x, int y) { pixelClipped(x, y, state_.colours[SlotPen]); }

// A 2 x 2 block whose four pixels are each clipped on their own.
void Surface::dot(int x, int y) {
  setPixel(x, y);
  setPixel(x + 1, y);
  setPixel(x, y + 1);
  setPixel(x + 1, y + 1);
}

void Surface::patternPixel(int x, int y) {
  const PixelMap* pattern = state_.pattern.get();
  if (pattern == nullptr || !pattern->valid()) return;
  const Rect& c = state_.clip;
  if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
  // Pattern coordinates are masked rather than divided, so an 8 x 8 pattern maps x 13 to column 5;
  // pattern pixels holding the transparent code leave the Surface as it is.
  std::uint8_t v = pattern->pixel(x & (pattern->width() - 1), y & (pattern->height() - 1));
  if (v != CodeTransparent) pixels_.setPixel(x, y, v);
}

// No clip or bounds check: callers keep x and y1..y2 on the Surface. One nibble per row is
// replaced; an odd x keeps the high nibble (mask 0xF0) and writes the pen into the low one.
void Surface::vLine(int x, int y1, int y2) {
  if (y2 < y1) return;
  const std::uint8_t pen = state_.colours[SlotPen];
  const std::uint32_t step = pixels_.bytesPerRow();
  std::uint8_t* b = row(y1) + (x >> 1);
  const std::uint8_t keep = (x & 1) != 0 ? 0xF0 : 0x0F;
  const std::uint8_t put = (x & 1) != 0 ? pen : static_cast<std::uint8_t>(pen << 4);
  for (int y = y1; y <= y2; ++y, b += step) *b = static_cast<std::uint8_t>((*b & keep) | put);
}

void Surface::spanClipped(int x1, int y, int x2, std::uint8_t value) {
  const Rect& c = state_.clip;
  if (y < c.y1 || y > c.y2) return;
  x1 = std::max<int>(x1, c.x1);
  x2 = std::min<int>(x2, c.x2);
  span(x1, y, x2, value);
}

void Surface::columnClipped(int x, int y1, int y2, std::uint8_t value) {
  const Rect& c = state_.clip;
  if (x < c.x1 || x > c.x2) return;
  y1 = std::max<int>(y1, c.y1);
  y2 = std::min<int>(y2, c.y2);
  for (int y = y1; y <= y2; ++y) pixels_.setPixel(x, y, value);
}

void Surface::hLineClipped(int x1, int y, int x2) {
  if (x1 > x2) std::swap(x1, x2);
  spanClipped(x1, y, x2, state_.colours[SlotPen]);
}

void Surface::vLineClipped(int x, int y1, int y2) {
  if (y1 > y2) std::swap(y1, y2);
  columnClipped(x, y1, y2, state_.colours[SlotPen]);
}

void Surface::fillRows(int x1, int y1, int x2, int y2, std::uint8_t pixelValue) {
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max<int>(y1, state_.clip.y1);
  y2 = std::min<int>(y2, state_.clip.y2);
  if (x1 > x2) std::swap(x1, x2);
  for (int y = y1; y <= y2; ++y) spanClipped(x1, y, x2, pixelValue & 0x0F);
}

void Surface::fillRect(int x1, int y1, int x2, int y2, std::uint8_t value) {
  if (x1 > x2 || y1 > y2) return;
  y1 = std::max<int>(y1, state_.clip.y1);
  y2 = std::min<int>(y2, state_.clip.y2);
  for (int y = y1; y <= y2; ++y) spanClipped(x1, y, x2, value);
}

// Height 1 or 2 leaves the column range y1 + 1..y2 - 1 empty, and the equality checks keep a
// one-row or one-column rectangle from being drawn twice.
void Surface::ring(int x1, int y1, int x2, int y2, std::uint8_t value) {
  if (x1 > x2 || y1 > y2) return;
  spanClipped(x1, y1, x2, value);
  if (y2 != y1) spanClipped(x1, y2, x2, value);
  columnClipped(x1, y1 + 1, y2 - 1, value);
  if (x2 != x1) columnClipped(x2, y1 + 1, y2 - 1, value);
}

// ---- Copies ----

void Surface::copyClipped(int x, int y, int w, int h, const std::uint8_t* bytes,
                          std::uint32_t nibble, std::uint32_t nibblesPerRow,
                          const NibbleTranslation* translation) {
  const Rect& c = state_.clip;
  int left = std::max<int>(x, c.x1), top = std::max<int>(y, c.y1);
  int right = std::min<int>(x + w - 1, c.x2), bottom = std::min<int>(y + h - 1, c.y2);
  if (left > right || top > bottom) return;
  // The source start moves past the rows and columns the clip removed: placing at x -3, y 2 with
  // the clip at 0, 0 skips 3 nibbles of the first row.
  nibble += static_cast<std::uint32_t>(top - y) * nibblesPerRow + static_cast<std::uint32_t>(left - x);
  copyNibbles(pixels_.bytes(), nibbleOf(left, top), pixels_.nibblesPerRow(), bytes, nibble,
              nibblesPerRow, right - left + 1, bottom - top + 1, translation);
}

void Surface::copyCodes(int x, int y, int w, int h, const std::uint8_t* bytes, std::uint32_t nibble,
                        std::uint32_t nibblesPerRow, std::uint8_t first, std::uint8_t second) {
  if (bytes == nullptr) return;
  NibbleTranslation codes = NibbleTranslation::imageCodes(first, second);
  copyClipped(x, y, w, h, bytes, nibble, nibblesPerRow, &codes);
}

void Surface::copyImage(int x, int y, const PixelMap& image, std::uint8_t first, std::uint8_t second) {
  copyCodes(x, y, image.width(), image.height(), image.bytes(), 0, image.nibblesPerRow(), first, second);
}

void Surface::copySilhouette(int x, int y, const PixelMap& image, std::uint8_t colour) {
  if (!image.valid()) return;
  NibbleTranslation shape = NibbleTranslation::silhouette(colour);
  copyClipped(x, y, image.width(), image.height(), image.bytes(), 0, image.nibblesPerRow(), &shape);
}

// Copies a window from source and paints whatever part of the clipped window it does not cover
// with the fill colour. Destination column c reads source column c + dx: x 10, w 20, sx -5 gives
// dx -15, so columns 10..14 are filled and 15..29 take source columns 0..14 of a source at least
// 15 wide. With translate, codes 2 and 3 become the pen and fill colours.
void Surface::copyView(int x, int y, int w, int h, const Surface& source, int sx, int sy,
                       bool translate) {
  if (w < 1 || h < 1 || !source.valid()) return;
  const Rect& c = state_.clip;
  // The destination window inside the clip rectangle.
  int left = std::max<int>(x, c.x1), top = std::max<int>(y, c.y1);
  int right = std::min<int>(x + w - 1, c.x2), bottom = std::min<int>(y + h - 1, c.y2);
  if (left > right || top > bottom) return;
  // The part of it that the source covers.
  int dx = sx - x, dy = sy - y;
  int inLeft = std::max(left, -dx), inTop = std::max(top, -dy);
  int inRight = std::min(right, source.width() - 1 - dx);
  int inBottom = std::min(bottom, source.height() - 1 - dy);
  const std::uint8_t fill = state_.colours[SlotFill];
  if (inLeft > inRight || inTop > inBottom) {
    fillRect(left, top, right, bottom, fill);
    return;
  }
  // The four bands above, below, left and right of the covered part; an empty band arrives with
  // reversed corners, which fillRect ignores.
  fillRect(left, top, right, inTop - 1, fill);
  fillRect(left, inBottom + 1, right, bottom, fill);
  fillRect(left, inTop, inLeft - 1, inBottom, fill);
  fillRect(inRight + 1, inTop, right, inBottom, fill);
  const auto copy = [&](const NibbleTranslation* translation) {
    copyNibbles(pixels_.bytes(), nibbleOf(inLeft, inTop), pixels_.nibblesPerRow(),
                source.pixels_.bytes(), source.nibbleOf(inLeft + dx, inTop + dy),
                source.pixels_.nibblesPerRow(), inRight - inLeft + 1, inBottom - inTop + 1,
                translation);
  };
  if (translate) {
    const NibbleTranslation codes = NibbleTranslation::imageCodes(state_.colours[SlotPen], fill);
    copy(&codes);
  } else {
    copy(nullptr);
  }
}

// One byte per pixel with w bytes per row, each turned into a pixel value through the 256-entry
// pixelMap. With transparent set, byte 255 is skipped and byte 254 takes the pen colour instead of
// its table entry.
void Surface::drawByteImage(int x, int y, int w, int h, const std::uint8_t* bytes,
                            const std::uint8_t* pixelMap, bool transparent) {
  if (bytes == nullptr || pixelMap == nullptr || w < 1 || h < 1) return;
  const Rect& c = state_.clip;
  int left = std::max<int>(x, c.x1), top = std::max<int>(y, c.y1);
  int right = std::min<int>(x + w - 1, c.x2), bottom = std::min<int>(y + h - 1, c.y2);
  const std::uint8_t pen = state_.colours[SlotPen];
  for (int py = top; py <= bottom; ++py) {
    const std::uint8_t* source = bytes + static_cast<std::size_t>(py - y) * static_cast<std::size_t>(w);
    for (int px = left; px <= right; ++px) {
      std::uint8_t index = source[px - x];
      if (transparent && index == 255) continue;
      std::uint8_t v = transparent && index == 254 ? pen : pixelMap[index];
      pixels_.setPixel(px, py, v & 0x0F);
    }
  }
}

// Draws from an r x r quarter table of colour entries, 255 marking an empty cell, mirrored into
// four quadrants around (cx, cy). Each quadrant reads a different entry for the same cell value v:
// v, period / 2 - v, period / 2 + v and period - v, so period 64 and v 10 give 10, 22, 42 and 54.
void Surface::drawAngleDisc(int cx, int cy, const std::uint8_t* disc, int r,
                            const ColourIndex* colours, int period, const std::uint8_t* pixelMap) {
  if (disc == nullptr || colours == nullptr || pixelMap == nullptr || r < 1) return;
  // Callers keep the disc inside the Surface; a pixel that still falls outside is dropped
  // rather than written into memory that is not the Surface's.
  auto put = [&](int px, int py, int entry) {
    if (px < 0 || px >= width() || py < 0 || py >= height()) return;
    pixels_.setPixel(px, py, pixelMap[colours[entry]] & 0x0F);
  };
  int skipped = 0;  // leading empty bytes, carried from row to row
  for (int i = 0; i < r; ++i) {
    const std::uint8_t* cells = disc + static_cast<std::size_t>(i) * static_cast<std::size_t>(r);
    int j = skipped;
    while (j < r && cells[j] == 255) ++j;
    skipped = j;
    const int upper = cy - r + i, lower = cy + r - 1 - i;
    for (; j < r && cells[j] != 255; ++j) {
      const int v = cells[j];
      put(cx + j, upper, v);
      put(cx + j, lower, period / 2 - v);
      put(cx - j, lower, period / 2 + v);
      put(cx - j, upper, period - v);
    }
  }
}

// ---- Ring surfaces ----

namespace {
// A remainder moved into 0..size - 1 for negative values too: wrap(-3, 10) is 7.
int wrap(int v, int size) {
  v %= size;
  return v < 0 ? v + size : v;
}
}  // namespace

void Surface::copyWrapped(int x, int y, int w, int h, const std::uint8_t* bytes,
                          std::uint32_t nibble, std::uint32_t nibblesPerRow,
                          const NibbleTranslation& translation) {
  if (bytes == nullptr || w < 1 || h < 1 || !valid()) return;
  // A piece no larger than the Surface wraps at most once, so two pieces per axis suffice.
  // Example: width 100, x 90, w 20 gives a piece of 10 at x 90 and another of 10 at x 0 reading
  // from source offset 10.
  w = std::min(w, width());
  h = std::min(h, height());
  x = wrap(x, width());
  y = wrap(y, height());
  // The lock is taken after the argument checks and held until every piece is written.
  Mutex::Guard guard(lock_);
  // Up to four pieces: as placed, the part beyond the right edge at x 0, the part below the
  // bottom at y 0, and the corner.
  const int firstW = std::min(w, width() - x), firstH = std::min(h, height() - y);
  const int pieceX[2] = {x, 0}, pieceW[2] = {firstW, w - firstW}, offsetX[2] = {0, firstW};
  const int pieceY[2] = {y, 0}, pieceH[2] = {firstH, h - firstH}, offsetY[2] = {0, firstH};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      if (pieceW[column] < 1 || pieceH[row] < 1) continue;
      std::uint32_t start = nibble + static_cast<std::uint32_t>(offsetY[row]) * nibblesPerRow +
                            static_cast<std::uint32_t>(offsetX[column]);
      copyNibbles(pixels_.bytes(), nibbleOf(pieceX[column], pieceY[row]), pixels_.nibblesPerRow(),
                  bytes, start, nibblesPerRow, pieceW[column], pieceH[row], &translation);
    }
  }
}

void Surface::copyCodesWrapped(int x, int y, int w, int h, const std::uint8_t* bytes,
                               std::uint32_t nibble, std::uint32_t nibblesPerRow,
                               std::uint8_t first, std::uint8_t second) {
  copyWrapped(x, y, w, h, bytes, nibble, nibblesPerRow, NibbleTranslation::imageCodes(first, second));
}

void Surface::copyImageWrapped(int x, int y, const PixelMap& image, std::uint8_t first,
                               std::uint8_t second) {
  copyCodesWrapped(x, y, image.width(), image.height(), image.bytes(), 0, image.nibblesPerRow(),
                   first, second);
}

// Copies w x h pixels with both sides wrapping at their own edges, with no clip or translation.
// Source rows advance by 2^rowShift per destination row, so rowShift 1 pairs destination rows y
// and y + 1 with source rows sy and sy + 2.
void Surface::copyFrom(int x, int y, int w, int h, Surface& source, int sx, int sy, int rowShift) {
  if (w < 1 || h < 1 || rowShift < 0 || rowShift > 15 || !valid() || !source.valid()) return;
  // The destination lock is taken before the source lock.
  Mutex::Guard destinationGuard(lock_);
  Mutex::Guard sourceGuard(source.lock_);
  x = wrap(x, width());
  y = wrap(y, height());
  sx = wrap(sx, source.width());
  sy = wrap(sy, source.height());
  const int rowStep = 1 << rowShift;
  for (int i = 0; i < h; ++i) {
    const int destinationRow = wrap(y + i, height());
    const int sourceRow = wrap(sy + i * rowStep, source.height());
    // Split the row where either side reaches its right edge.
    for (int done = 0; done < w;) {
      const int dx = wrap(x + done, width()), srcX = wrap(sx + done, source.width());
      // Example: w 30, destination width 100 at 80, source width 64 at 50 gives pieces of 14, then
      // 6 at the destination edge, then 10.
      const int n = std::min({w - done, width() - dx, source.width() - srcX});
      copyNibbles(pixels_.bytes(), nibbleOf(dx, destinationRow), 0, source.pixels_.bytes(),
                  source.nibbleOf(srcX, sourceRow), 0, n, 1);
      done += n;
    }
  }
}

// ---- Scrolling and resampling ----

void Surface::scroll(int x, int y, int w, int h, int dx, int dy) {
  // The region is clamped to the Surface, not to the clip, and moved by dx, dy; rows whose source
  // lies outside it and the columns the move uncovers get the fill colour. Example: left 0, right
  // 9, dx 3 copies columns 0..6 to 3..9 and fills 0..2; dx -2 copies 2..9 to 0..7 and fills 8..9.
  int left = std::max(x, 0), top = std::max(y, 0);
  int right = std::min(x + w - 1, width() - 1), bottom = std::min(y + h - 1, height() - 1);
  if (left > right || top > bottom) return;
  const std::uint8_t fill = state_.colours[SlotFill];
  // Columns of the region that receive moved pixels, and where they come from.
  const int toLeft = std::max(left, left + dx), toRight = std::min(right, right + dx);
  const int count = toRight - toLeft + 1;
  // 16384 bytes hold 32768 nibbles, more than a row of the widest Surface that make allows.
  std::uint8_t buffer[16384];
  const int rows = bottom - top + 1;
  for (int k = 0; k < rows; ++k) {
    // Bottom up when moving down, so a row is read before it is overwritten.
    const int py = dy > 0 ? bottom - k : top + k;
    const int from = py - dy;
    if (from < top || from > bottom || count <= 0) {
      span(left, py, right, fill);
      continue;
    }
    if (dx > 0) {
      // Through a row buffer: the move to the right overlaps its source.
      copyNibbles(buffer, 0, 0, row(from), static_cast<std::uint32_t>(toLeft - dx), 0, count, 1);
      copyNibbles(row(py), static_cast<std::uint32_t>(toLeft), 0, buffer, 0, 0, count, 1);
    } else {
      copyNibbles(row(py), static_cast<std::uint32_t>(toLeft), 0, row(from),
                  static_cast<std::uint32_t>(toLeft - dx), 0, count, 1);
    }
    span(left, py, toLeft - 1, fill);
    span(toRight + 1, py, right, fill);
  }
}

void Surface::stretchRows(int y1, int y2, int a, int b) {
  // Equal ratios change nothing; a ratio of 0 or rows outside the Surface would never end or
  // write elsewhere, and change nothing either.
  if (a == b || a < 1 || b < 1 || y1 > y2 || y1 < 0 || y2 >= height()) return;
  const std::size_t rowBytes = pixels_.bytesPerRow();
  const int n = y2 - y1 + 1;
  if (b > a) {
    // Enlarge: the first ceil(n * a / b) rows are spread over the band, from the bottom up.
    int src = y1 + static_cast<int>((static_cast<std::int64_t>(n) * a + b - 1) / b);
    int dst = y2 + 1;
    std::int64_t acc = 0;
    while (true) {
      --src;
      acc += b;
      do {
        --dst;
        std::memmove(row(dst), row(src), rowBytes);
        acc -= a;
        if (dst == y1) return;
      } while (acc >= a);
    }
  }
  // Shrink: keep one row in a / b, fill the rows left over at the bottom.
  int src = y1, dst = y1;
  std::int64_t acc = 0;
  const std::uint8_t fill = state_.colours[SlotFill];
  while (true) {
    std::memmove(row(dst), row(src), rowBytes);
    ++dst;
    acc += a;
    do {
      acc -= b;
      ++src;
      // When the source passes the end of the band, the rows left below the last copy get the fill
      // colour in both nibbles of every byte.
      if (src == y2 + 1) {
        for (int y = dst; y <= y2; ++y) std::memset(row(y), fill << 4 | fill, rowBytes);
        return;
      }
    } while (acc >= b);
  }
}

}  // namespace r50

/*
 * Keeps the scrolling ring bitmap of one chart view: make() allocates it, restart() clears it, and
 * the engine then paints a column at the write column and calls advance() once per ping. A base
 * view writes each ping into both its picture and an echoes-only copy; a zoomed view fills its
 * column by magnifying its base view's echoes. ringColumn() turns a ping's age into a ring
 * position, which copyVisible() and drawOn() use to put the oldest visible column at the left and
 * the newest at the right.
 */
#include "sonar/ChartView.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsRegistry.h"
#include "sonar/SonarEngine.h"

namespace r50 {

ChartView::~ChartView() {
  // The engine keeps a plain pointer to the view, so it must be told before the view goes.
  if (engine_ != nullptr) engine_->unregisterView(*this);
}

bool ChartView::make(std::int16_t visibleWidth, std::int16_t visibleHeight, std::int16_t zoomStep,
                     std::int16_t topRow, std::int16_t channel, SharedHandle<ChartView> base) {
  const bool zoomed = static_cast<bool>(base);
  visibleWidth_ = visibleWidth;
  visibleHeight_ = visibleHeight;
  width_ = static_cast<std::int16_t>(visibleWidth + (zoomed ? kZoomExtraColumns : 0));
  height_ = static_cast<std::int16_t>(visibleHeight + (zoomed ? kZoomExtraRows : 0));
  zoomStep_ = zoomStep;
  topRow_ = topRow;
  channel_ = channel;
  base_ = std::move(base);
  if (zoomed) {
    // Magnifications of 2, 4 and 8; a step at or below the base view's copies it 1:1.
    zoomStep_ = static_cast<std::int16_t>(std::clamp<int>(zoomStep, base_->zoomStep_, base_->zoomStep_ + 3));
    topRow_ = static_cast<std::int16_t>(std::clamp<int>(topRow, 0, maxTopRow()));
  }
  // Ring Surfaces of the registry, charged to its memory budget.
  GraphicsRegistry& registry = graphicsRegistry();
  // Both views need the picture bitmap; only a base view gets the echoes copy below, because
  // zoomed views read their base view's echoes and never keep their own.
  if (registry.createSurface(width_, height_, false, SurfaceOwnMemory, bitmap_) != GraphicsOk || !bitmap_ ||
      !bitmap_->valid()) {
    return false;
  }
  if (zoomed) return true;
  return registry.createSurface(width_, height_, false, SurfaceOwnMemory, echoes_) == GraphicsOk && echoes_ &&
         echoes_->valid();
}

int ChartView::maxTopRow() const {
  if (isBase()) return 0;
  // The base height magnified, less the rows shown: a base height of 100 at magnification 1 with
  // 120 visible rows gives 200 - 120 = 80.
  return std::max((base_->height_ << magnification()) - visibleHeight_, 0);
}

int ChartView::ringColumn(int age) const {
  const int offset = age % width_;
  // With width 10 and newest column 2, age 5 gives -3 in the normal direction, and that wraps to
  // 7.
  int column = reversed_ ? newestColumn_ + offset : newestColumn_ - offset;
  if (column < 0) column += width_;
  if (column >= width_) column -= width_;
  return column;
}

void ChartView::copyVisible(std::uint8_t* out, int stride) const {
  const int columns = std::min(visibleWidth_, width_);
  const int rows = std::min(visibleHeight_, height_);
  for (int x = 0; x < columns; ++x) {
    // Screen column 0 takes the oldest visible age, columns - 1, and the last screen column takes
    // age 0.
    const int column = ringColumn(columns - 1 - x);
    for (int y = 0; y < rows; ++y) out[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + x] = pixel(column, y);
  }
}

void ChartView::drawOn(Canvas& canvas, int x, int y) const {
  const int columns = std::min(visibleWidth_, width_);
  const int rows = std::min(visibleHeight_, height_);
  if (reversed_) {
    // Column by column: the ring runs back in time from the newest column, the screen forward.
    for (int dx = 0; dx < columns; ++dx) canvas.copyView(x + dx, y, 1, rows, bitmap_, ringColumn(columns - 1 - dx), 0, false);
    return;
  }
  // The ring runs forward in time like the screen: the oldest visible column up to the ring's
  // right edge, then the rest from its left edge.
  const int oldest = ringColumn(columns - 1);
  // With width 100, 80 columns and the newest at 30, the oldest is 51: 49 columns run from 51 to
  // the edge, then 31 from column 0.
  const int firstPart = std::min(columns, width_ - oldest);
  canvas.copyView(x, y, firstPart, rows, bitmap_, oldest, 0, false);
  if (firstPart < columns) canvas.copyView(x + firstPart, y, columns - firstPart, rows, bitmap_, 0, 0, false);
}

void ChartView::fill(std::uint8_t pixelValue) {
  // Each byte holds two 4-bit pixels, so the value is packed into both halves.
  const auto both = static_cast<std::uint8_t>(((pixelValue & 0x0F) << 4) | (pixelValue & 0x0F));
  for (const SurfaceHandle* surface : {&bitmap_, &echoes_}) {
    if (!*surface) continue;
    const PixelMap& pixels = (*surface)->pixels();
    std::fill_n(pixels.bytes(), pixels.byteCount(), both);
  }
}

void ChartView::restart(std::uint32_t time, std::uint8_t background) {
  fill(background);
  background_ = background;
  painted_ = 0;
  startTime_ = time;
  newestTime_ = time;
  // A reversed ring walks backwards, so writing starts at its right edge.
  writeColumn_ = reversed_ ? static_cast<std::int16_t>(width_ - 1) : 0;
  newestColumn_ = writeColumn_;
}

void ChartView::paintColumn(const std::uint8_t* column, const std::uint8_t* pixelMap) {
  for (int row = 0; row < height_; ++row) {
    const std::uint8_t value = pixelMap[column[row]];
    set(writeColumn_, row, value);
    // The echoes copy gets the same pixels, so symbols drawn later on the picture never reach it.
    if (echoes_) put(*echoes_, writeColumn_, row, value);
  }
}

void ChartView::paintMagnified(int baseColumn, int column) {
  const ChartView& base = *base_;
  const int shift = magnification();
  for (int row = 0; row < height_; ++row) {
    // With shift 2, top row 40 and row 3, this reads base row 43 >> 2 = 10; rows beyond the base
    // view show the background.
    const int source = (topRow_ + row) >> shift;
    set(column, row, source >= 0 && source < base.height_ ? base.echoPixel(baseColumn, source) : background_);
  }
}

void ChartView::drawSymbol(const FishSymbol& symbol, int age, int row, const std::uint8_t* pixelMap) {
  // The symbol ends just before the column of the ping that recorded the fish: its columns are
  // the `width` pings older than that one.
  for (int sx = 0; sx < symbol.width; ++sx) {
    // sx 0 is age + width, the oldest column, and the last symbol column is age + 1.
    const int columnAge = age + (symbol.width - sx);
    if (columnAge >= painted_ || columnAge >= width_) continue;
    const int column = ringColumn(columnAge);
    for (int sy = 0; sy < symbol.height; ++sy) {
      const int y = row + sy;
      if (y < 0 || y >= height_) continue;
      const std::uint8_t value = symbol.at(sx, sy);
      if (value != FishSymbol::kTransparent) set(column, y, pixelMap[value]);
    }
  }
}

void ChartView::advance(std::uint32_t time, bool reversed) {
  if (reversed != reversed_) {
    // Only the stepping direction changes; columns already in the ring are not repainted.
    reversed_ = reversed;
  }
  newestColumn_ = writeColumn_;
  newestTime_ = time;
  // Saturates at the width, since older columns have been overwritten.
  if (painted_ < width_) ++painted_;
  if (reversed_) {
    writeColumn_ = static_cast<std::int16_t>(writeColumn_ == 0 ? width_ - 1 : writeColumn_ - 1);
  } else {
    writeColumn_ = static_cast<std::int16_t>(writeColumn_ + 1 == width_ ? 0 : writeColumn_ + 1);
  }
}

}  // namespace r50

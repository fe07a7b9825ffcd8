#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "graphics/Surface.h"
#include "sonar/FishSymbols.h"

namespace r50 {

class Canvas;
class SonarEngine;

// One scrolling picture of the sonar chart: a ring bitmap into which the sonar engine paints one
// column per processed ping. A base view shows the whole range at its own height; a zoomed view
// magnifies a window of its base view by 2, 4 or 8. The engine owns the painting; a chart page
// holds the view through a shared handle, places it and copies its visible part to the screen,
// newest column at the right edge.
//
// The bitmap is a Surface of the graphics registry (4-bit pixels). The engine colours each ping
// with LCD palette indices (the column palette's entries 188..252, whose gray levels it sets in the
// registry) and writes them through the registry's pixel map table. In the normal chart direction
// the write column walks forward through the ring, wrapping at its width, so the ring read from
// the column after the newest is the picture as the screen shows it, oldest at the left, and
// symbols and texts drawn into the ring read the right way round. In the reversed direction it
// walks backwards and the picture is turned round when it is drawn.
class ChartView : public HeapObject {
 public:
  // A zoomed view's bitmap is larger than what it shows: room for fish symbols at its edges.
  static constexpr std::int16_t kZoomExtraColumns = 43;
  static constexpr std::int16_t kZoomExtraRows = 25;

  // Unregisters from the sonar engine: the engine drops a view when its last handle goes.
  ~ChartView();
  ChartView(const ChartView&) = delete;
  ChartView& operator=(const ChartView&) = delete;

  bool isBase() const { return base_.get() == nullptr; }
  const SharedHandle<ChartView>& baseView() const { return base_; }
  std::int16_t x() const { return x_; }
  std::int16_t y() const { return y_; }
  void setPosition(std::int16_t x, std::int16_t y) {
    x_ = x;
    y_ = y;
  }
  std::int16_t width() const { return width_; }
  std::int16_t height() const { return height_; }
  std::int16_t visibleWidth() const { return visibleWidth_; }
  std::int16_t visibleHeight() const { return visibleHeight_; }
  std::int16_t writeColumn() const { return writeColumn_; }
  std::int16_t topRow() const { return topRow_; }
  std::int16_t zoomStep() const { return zoomStep_; }
  std::int16_t channel() const { return channel_; }
  float depthPerRow() const { return depthPerRow_; }
  // Zoom factor exponent against the base view (0 for a base view).
  int magnification() const { return isBase() ? 0 : zoomStep_ - base_->zoomStep_; }
  // Time stamps (processed-ping counts) of the newest column and of the last restart.
  std::uint32_t newestTime() const { return newestTime_; }
  std::uint32_t startTime() const { return startTime_; }
  // Columns painted since the last restart, at most the bitmap width.
  int paintedColumns() const { return painted_; }

  // The ring column holding the column `age` pings older than the newest (age 0: the newest).
  int ringColumn(int age) const;
  // The pixel value (0..15) at bitmap position (ring column, row).
  std::uint8_t pixel(int column, int row) const { return bitmap_->pixel(column, row); }
  // The echoes alone at that position: a base view keeps its columns without fish symbols and
  // depths as well, so that the zoomed views magnify the echoes and never the symbols drawn on
  // them. A zoomed view has no such copy and answers with its picture.
  std::uint8_t echoPixel(int column, int row) const {
    return echoes_ ? echoes_->pixel(column, row) : bitmap_->pixel(column, row);
  }
  // The pixel value the picture starts from: the water background.
  std::uint8_t backgroundPixel() const { return background_; }
  const SurfaceHandle& surface() const { return bitmap_; }
  // The visible picture in screen order: `out` gets visibleHeight rows of visibleWidth pixel
  // values, `stride` apart, newest column at the right.
  void copyVisible(std::uint8_t* out, int stride) const;
  // Copies the visible picture onto `canvas` with its top left corner at (x, y), newest column
  // at the right.
  void drawOn(Canvas& canvas, int x, int y) const;

 private:
  friend class SonarEngine;

  ChartView() = default;
  // Allocates the bitmap; false when the heap is exhausted.
  bool make(std::int16_t visibleWidth, std::int16_t visibleHeight, std::int16_t zoomStep,
            std::int16_t topRow, std::int16_t channel, SharedHandle<ChartView> base);

  void fill(std::uint8_t pixelValue);
  // Starts the picture again, empty (pixel value `background`), at time stamp `time`.
  void restart(std::uint32_t time, std::uint8_t background);
  // Paints `column` (height() colour indices) at the write column through `pixelMap`.
  void paintColumn(const std::uint8_t* column, const std::uint8_t* pixelMap);
  // Paints the write column from the base view's column of the same age, magnified: zoomed row r
  // shows base row (top row + r) / 2^s, so the top row counts zoomed rows.
  void paintMagnified(int age, int column);
  // Draws a fish symbol whose right edge lies just older than the column `age` pings old, with its
  // top at `row`, its colours through `pixelMap`. Pixels outside the painted ring or the bitmap
  // are left out.
  void drawSymbol(const FishSymbol& symbol, int age, int row, const std::uint8_t* pixelMap);
  // The newest column has been painted at time stamp `time`: the write column moves on.
  void advance(std::uint32_t time, bool reversed);
  // The largest top row at which the visible rows still lie inside the base view.
  int maxTopRow() const;
  void set(int column, int row, std::uint8_t pixelValue) { put(*bitmap_, column, row, pixelValue); }
  static void put(Surface& surface, int column, int row, std::uint8_t pixelValue) {
    std::uint8_t& pair = surface.pixels().row(row)[column >> 1];
    pair = (column & 1) != 0 ? static_cast<std::uint8_t>((pair & 0xF0) | (pixelValue & 0x0F))
                             : static_cast<std::uint8_t>((pair & 0x0F) | (pixelValue << 4));
  }

  std::int16_t x_ = 0;
  std::int16_t y_ = 0;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  std::int16_t visibleWidth_ = 0;
  std::int16_t visibleHeight_ = 0;
  std::int16_t writeColumn_ = 0;
  std::int16_t spare_ = 0;
  std::int16_t topRow_ = 0;
  SharedHandle<ChartView> base_;
  SurfaceHandle bitmap_;
  // A base view's echoes without symbols (see echoPixel).
  SurfaceHandle echoes_;
  std::int16_t zoomStep_ = 0;
  float depthPerRow_ = 0.0f;
  std::int16_t channel_ = 0;
  // The write column of the newest column; it lies one step behind the write column.
  std::int16_t newestColumn_ = 0;
  bool reversed_ = false;
  std::uint32_t newestTime_ = 0;
  std::uint32_t startTime_ = 0;
  int painted_ = 0;
  // The engine that paints the view; it forgets the view when the view goes.
  SonarEngine* engine_ = nullptr;
  std::uint8_t background_ = 0;
};

}  // namespace r50

/*
 * Builds and keeps the chart views the engine paints into. Base views take one column per
 * processed ping, either from the conditioner's colouring or from a plain resample of the raw
 * samples. Zoomed views copy magnified rows from the base view on the same channel and follow its
 * time. views_ holds up to kMaxViews raw pointers in registration order, and a zoomed view can
 * only be registered after its base. pixelMap_ is refreshed from the graphics registry before each
 * use.
 */
#include "sonar/SonarEngine.h"

#include <algorithm>

#include "foundation/Numeric.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "sonar/ColumnResampler.h"
#include "sonar/FishSymbols.h"

// The sonar engine's chart views: made, moved, painted one column per processed ping with the
// fish on them, and copied to the pages.
namespace r50 {

void SonarEngine::refreshPixelMap() { graphicsRegistry().copyPixelMapTable(pixelMap_); }

std::uint8_t SonarEngine::backgroundPixel() {
  refreshPixelMap();
  // The background is the pixel for palette segment 1's background index, taken from the freshly
  // copied map.
  return pixelMap_[conditioner_.palette().segment(1).background];
}

// Runs three passes in order: base views paint the ping, zoomed views magnify their base's
// just-written column, then every view on channel_ advances and gets fish. Swapping the first two
// passes would make zoomed views copy the previous column.
void SonarEngine::paintViews(const ViewPing& ping, bool coloured) {
  if (viewCount_ == 0) return;
  refreshPixelMap();
  const SignalState& state = conditioner_.state();
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    ChartView& view = *views_[static_cast<std::size_t>(i)];
    if (view.channel() != channel_ || !view.isBase()) continue;
    if (coloured) {
      // The engine's own colouring of the whole ping keeps the bright count.
      makeViewColumn(conditioner_.palette(), ping, view.height(), state.ChartLine, state.POS, scratch_.data());
    } else {
      // Without colouring, the raw samples are resampled straight to the view's height.
      resampleColumn(ping.amplitudes, kRawPingSamples, scratch_.data(), view.height());
    }
    view.paintColumn(scratch_.data(), pixelMap_);
  }
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    ChartView& view = *views_[static_cast<std::size_t>(i)];
    if (view.channel() != channel_ || view.isBase()) continue;
    view.paintMagnified(view.baseView()->writeColumn(), view.writeColumn());
  }
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    ChartView& view = *views_[static_cast<std::size_t>(i)];
    if (view.channel() != channel_) continue;
    view.advance(processed_, reversed_);
    if (options_.fishSymbols != 0) drawFish(view);
  }
}

void SonarEngine::drawFish(ChartView& view) {
  const std::uint32_t newest = view.newestTime();
  const int span = std::min<int>(view.visibleWidth(), view.paintedColumns());
  // Only fish within the visible painted columns are drawn. For example, newest 5000 with 100 such
  // columns gives oldest 4901. With none painted, oldest equals newest.
  const std::uint32_t oldest = newest - static_cast<std::uint32_t>(std::max(span - 1, 0));
  const int topRow = view.isBase() ? 0 : view.topRow();
  // Fish depths are written into the ring, which reads the right way round only when it runs
  // forward in time.
  const bool depths = options_.fishDepths != 0 && !reversed_;
  // Without depths the canvas gets an empty surface handle and no font setup, and nothing is drawn
  // on it.
  Canvas canvas(depths ? view.surface() : SurfaceHandle{}, &graphicsRegistry());
  if (depths) {
    canvas.setFont(kFishDepthFont);
    canvas.setColourIndex(1, kFishDepthBody);
    canvas.setColourIndex(2, kFishDepthHalo);
  }
  fish_.forEachFishFrom(oldest, [&](FishTracker::Fish& fish) {
    // The fish is marked drawn before the visibility checks, so fish outside this view's rows or
    // scale count as drawn too.
    fish.drawn = true;
    if (view.depthPerRow() <= 0.0f) return;
    // For example, depth 12.3 at 0.5 per row rounds 24.6 to 25. With topRow 10 it lands on row 15
    // of a zoomed view.
    const int row = roundNearest(fish.depth / view.depthPerRow()) - topRow;
    if (row < 0 || row >= view.height()) return;
    const int age = static_cast<int>(newest - fish.timeStamp);
    const FishSymbol& symbol = fishSymbol(static_cast<int>(fish.sizeClass) + view.zoomStep());
    view.drawSymbol(symbol, age, row, pixelMap_);
    const int textRow = row - kFishDepthRise;
    if (!depths || textRow < 0 || textRow >= view.height()) return;
    // Ten columns before the symbol's left edge, in the display unit.
    const int textAge = age + symbol.width + kFishDepthLead;
    if (textAge >= view.paintedColumns()) return;
    // The displayed depth adds back the range top and the tracker's depth offset before converting
    // to the display unit.
    const float depth = (fish.depth + fish_.rangeTop() + fish_.depthOffset()) * depthUnitFactor_;
    canvas.drawTextWrapped(Point{view.ringColumn(textAge), textRow}, String::fromInt32(roundNearest(depth)));
  });
}

void SonarEngine::setDepthDisplay(float keelOffset, float unitFactor) {
  Mutex::Guard guard(lock_);
  keelOffset_ = keelOffset;
  // A zero or negative unit factor falls back to 1.
  depthUnitFactor_ = unitFactor > 0.0f ? unitFactor : 1.0f;
  configureFish();
}

SharedHandle<ChartView> SonarEngine::createView(std::int16_t visibleWidth, std::int16_t visibleHeight,
                                                std::int16_t zoomStep, std::int16_t topRow,
                                                std::int16_t channel, bool isBase) {
  Mutex::Guard guard(lock_);
  // Returns an empty handle when the table is full, a size is not positive, the column would be
  // taller than a raw ping, no base view exists on the channel, or make fails.
  if (viewCount_ >= kMaxViews || visibleWidth <= 0 || visibleHeight <= 0) return {};
  // A column is never taller than the ping it is made from.
  if (visibleHeight + (isBase ? 0 : ChartView::kZoomExtraRows) > kRawPingSamples) return {};
  SharedHandle<ChartView> base;
  if (!isBase) {
    // The first registered base view on the same channel becomes the base.
    for (std::int16_t i = 0; i < viewCount_ && !base; ++i) {
      ChartView* candidate = views_[static_cast<std::size_t>(i)];
      if (candidate->isBase() && candidate->channel() == channel) base = SharedHandle<ChartView>(candidate);
    }
    if (!base) return {};
  }
  SharedHandle<ChartView> view(new ChartView);
  if (!view || !view->make(visibleWidth, visibleHeight, zoomStep, topRow, channel, base)) return {};
  views_[static_cast<std::size_t>(viewCount_++)] = view.get();
  view->engine_ = this;
  const float range = range_.rangeBottom - range_.rangeTop;
  view->depthPerRow_ = isBase ? range / static_cast<float>(view->height())
                              : base->depthPerRow_ / static_cast<float>(1 << view->magnification());
  view->restart(processed_, backgroundPixel());
  if (!isBase) {
    // A new zoomed view shows what its base view already holds.
    const int columns = std::min<int>(view->width(), base->paintedColumns());
    // Replays the base's painted columns oldest first, advancing by each column's own time, so the
    // zoomed ring ends at the base's newest time.
    for (int age = columns - 1; age >= 0; --age) {
      view->paintMagnified(base->ringColumn(age), view->writeColumn());
      view->advance(base->newestTime() - static_cast<std::uint32_t>(age), reversed_);
    }
  }
  return view;
}

void SonarEngine::moveView(ChartView& view, std::int16_t topRow) {
  Mutex::Guard guard(lock_);
  if (view.isBase()) return;
  // topRow is clamped into 0..maxTopRow. The painted columns are then re-magnified in place at
  // their ring positions without advancing, and fish are redrawn over them.
  view.topRow_ = static_cast<std::int16_t>(std::clamp<int>(topRow, 0, view.maxTopRow()));
  const ChartView& base = *view.baseView();
  const int columns = std::min(view.paintedColumns(), base.paintedColumns());
  for (int age = 0; age < columns; ++age) view.paintMagnified(base.ringColumn(age), view.ringColumn(age));
  if (options_.fishSymbols != 0) drawFish(view);
}

void SonarEngine::copyView(const ChartView& view, std::uint8_t* out, int stride) {
  Mutex::Guard guard(lock_);
  view.copyVisible(out, stride);
}

void SonarEngine::drawView(const ChartView& view, Canvas& canvas, int x, int y) {
  Mutex::Guard guard(lock_);
  view.drawOn(canvas, x, y);
}

int SonarEngine::viewCount() {
  Mutex::Guard guard(lock_);
  return viewCount_;
}

void SonarEngine::unregisterView(ChartView& view) {
  Mutex::Guard guard(lock_);
  // Shifts later entries down to keep their order and clears the freed last slot. A view that is
  // not in the table is ignored.
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    if (views_[static_cast<std::size_t>(i)] != &view) continue;
    for (std::int16_t j = i; j + 1 < viewCount_; ++j) {
      views_[static_cast<std::size_t>(j)] = views_[static_cast<std::size_t>(j + 1)];
    }
    views_[static_cast<std::size_t>(--viewCount_)] = nullptr;
    return;
  }
}

void SonarEngine::setChartDirection(bool reversed) {
  Mutex::Guard guard(lock_);
  // Only a real change of direction restarts the views. Each view is cleared to the background and
  // re-based at processed_, losing its picture.
  if (reversed == reversed_) return;
  reversed_ = reversed;
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    views_[static_cast<std::size_t>(i)]->restart(processed_, backgroundPixel());
  }
}

}  // namespace r50

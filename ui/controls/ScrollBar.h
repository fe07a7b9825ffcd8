#pragma once

#include <cstdint>

#include "ui/ControlMaker.h"
#include "ui/controls/Widget.h"

namespace r50 {

// Shows which part of a longer list or text is in view: an arrow box at each end and a thumb on
// the track between them. Vertical when the rectangle is taller than wide.
class ScrollBar final : public Widget {
 public:
  static constexpr int kEndBoxes = 31;  // both end boxes and the gaps the track leaves them
  static constexpr int kMinimumThumb = 8;
  static const ControlMaker kMaker;

  ScrollBar(SharedHandle<Canvas> canvas, const Rect& rect);

  void draw(bool active) override;
  // Both recompute the thumb.
  void setRange(std::int32_t min, std::int32_t max);
  void setWindow(std::int32_t first, std::int32_t last);
  void setHighlighted(bool on) { highlighted_ = on; }
  void setAlwaysDraw(bool on) { alwaysDraw_ = on; }

  bool vertical() const { return vertical_ != 0; }
  // A bar whose thumb would fill the track (or has no track) counts as full and is not drawn.
  bool full() const { return full_ != 0; }
  // The thumb in track pixels; empty when start == end.
  int thumbStart() const { return thumbStart_; }
  int thumbEnd() const { return thumbEnd_; }

 private:
  void layOutThumb();

  std::int32_t min_ = 0;
  std::int32_t max_ = 0;
  std::int32_t first_ = 0;
  std::int32_t last_ = 0;
  int thumbStart_ = 0;
  int thumbEnd_ = 0;
  std::uint8_t vertical_ = 1;
  std::uint8_t full_ = 0;
  std::uint8_t highlighted_ = 0;
  std::uint8_t alwaysDraw_ = 0;
};

}  // namespace r50

#pragma once

#include <cstdint>

#include "ui/ControlMaker.h"
#include "ui/controls/Widget.h"

namespace r50 {

// A bar that fills with a percentage, its caption above it and the figure inside it.
class ProgressBar final : public Widget {
 public:
  static const ControlMaker kMaker;

  ProgressBar(SharedHandle<Canvas> canvas, const Rect& rect) : Widget(std::move(canvas), rect) {}

  void draw(bool active) override;
  // Kept inside 0..100.
  void setPercent(std::int16_t percent);
  std::int16_t percent() const { return percent_; }
  // Pixels of the filled part: (right - x - 4) * percent / 100.
  int fillWidth() const { return (right() - x() - 4) * percent_ / 100; }

 private:
  std::int16_t percent_ = 0;
};

}  // namespace r50

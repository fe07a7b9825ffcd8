#pragma once

#include <cstdint>

#include "ui/ControlMaker.h"
#include "ui/controls/Widget.h"

namespace r50 {

// A caption: text at the top edge of its rectangle, left, centred or right.
class Label final : public Widget {
 public:
  enum Alignment : std::int32_t { Left = 0, Centre = 1, Right = 2 };
  // Made from a layout record whose extra byte is the alignment.
  static const ControlMaker kMaker;

  Label(SharedHandle<Canvas> canvas, const Rect& rect) : Widget(std::move(canvas), rect) {}

  void draw(bool active) override;
  std::int32_t alignment() const { return alignment_; }
  void setAlignment(std::int32_t alignment) { alignment_ = alignment; }

 private:
  std::int32_t alignment_ = Left;
};

}  // namespace r50

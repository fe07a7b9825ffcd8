#pragma once

#include "ui/ControlMaker.h"
#include "ui/controls/Widget.h"

namespace r50 {

// An etched frame around a group of controls, its caption set into the top edge.
class GroupFrame final : public Widget {
 public:
  static const ControlMaker kMaker;

  GroupFrame(SharedHandle<Canvas> canvas, const Rect& rect) : Widget(std::move(canvas), rect) {}
  void draw(bool active) override;
};

}  // namespace r50

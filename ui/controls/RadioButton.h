#pragma once

#include "ui/controls/FocusWidget.h"

namespace r50 {

// One choice of a radio group: the form presses every member of the group on ENT, and each ends
// checked exactly when it has the focus.
class RadioButton final : public FocusWidget {
 public:
  static constexpr int kImageOff = 34, kImageOn = 35;

  RadioButton(SharedHandle<Canvas> canvas, const Rect& rect) : FocusWidget(std::move(canvas), rect) {}
  void draw(bool active) override;
  void press(bool pressed) override {
    if (!pressed) state_ = focused() ? 1 : 0;
  }
  bool checked() const { return state_ != 0; }
  void setChecked(bool checked) { state_ = checked ? 1 : 0; }
};

}  // namespace r50

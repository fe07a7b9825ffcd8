#pragma once

#include "ui/ControlMaker.h"
#include "ui/controls/FocusWidget.h"

namespace r50 {

// A box that ENT checks and clears (on the release).
class CheckBox final : public FocusWidget {
 public:
  static constexpr int kImageOff = 36, kImageOn = 37;
  static const ControlMaker kMaker;

  CheckBox(SharedHandle<Canvas> canvas, const Rect& rect) : FocusWidget(std::move(canvas), rect) {}
  void draw(bool active) override;
  void press(bool pressed) override {
    if (!pressed) state_ = state_ != 0 ? 0 : 1;
  }
  bool checked() const { return state_ != 0; }
  void setChecked(bool checked) { state_ = checked ? 1 : 0; }
};

// Draws a check box or radio button: its image at the left and the text beside it, with the
// focus box around the text.
void drawMarkedChoice(Canvas& canvas, const FocusWidget& control, int image, bool active,
                      std::uint32_t disabledFlag);

}  // namespace r50

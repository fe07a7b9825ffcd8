#pragma once

#include <cstdint>

#include "ui/ControlMaker.h"
#include "ui/controls/FocusWidget.h"

namespace r50 {

// One choice of a radio group: ENT presses every member of the group, and each ends checked
// exactly when it has the focus, so the focused one is chosen and the others are cleared.
class RadioButton final : public FocusWidget {
 public:
  static constexpr int kImageOff = 34, kImageOn = 35;
  // Made from a layout record whose extra byte is the radio group.
  static const ControlMaker kMaker;

  RadioButton(SharedHandle<Canvas> canvas, const Rect& rect) : FocusWidget(std::move(canvas), rect) {}
  void draw(bool active) override;
  void press(bool pressed) override {
    if (!pressed) state_ = focused() ? 1 : 0;
  }
  // ENT on a member of a group goes to every member, and its release reports a change for each,
  // in slot order. A button without a group behaves as any focus control.
  void keyEnter(bool pressed, ControlHost& form, int slot) override;
  bool checked() const { return state_ != 0; }
  void setChecked(bool checked) { state_ = checked ? 1 : 0; }
  // The radio group, -1 for none.
  std::int16_t radioGroup() const { return radioGroup_; }
  void setRadioGroup(std::int16_t group) { radioGroup_ = group; }

 private:
  // The radio button of the same group in a slot of the form, or null.
  RadioButton* member(const ControlHost& form, int slot) const;

  std::int16_t radioGroup_ = -1;
};

}  // namespace r50

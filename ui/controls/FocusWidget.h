#pragma once

#include <cstdint>

#include "ui/controls/Widget.h"

namespace r50 {

// A control that can hold the focus: buttons, check boxes, radio buttons and every input
// control. Its state byte is what ENT changes (pressed, checked, or for an input control
// editing).
class FocusWidget : public Widget {
 public:
  FocusWidget(SharedHandle<Canvas> canvas, const Rect& rect);

  // ENT pressed (1) or released (0) while the control has the focus.
  virtual void press(bool pressed);
  // The popup help beside the control.
  virtual void showHelp();
  virtual void setHelp(const String& help);

  std::int16_t radioGroup() const { return radioGroup_; }
  void setRadioGroup(std::int16_t group) { radioGroup_ = group; }
  const String& help() const { return help_; }
  // The focus mark is set and cleared by the form only.
  bool focused() const { return focused_ != 0; }
  void setFocused(bool focused) { focused_ = focused; }
  std::uint8_t state() const { return state_; }

 protected:
  std::uint8_t state_ = 0;

 private:
  std::int16_t radioGroup_ = -1;
  String help_;
  std::uint8_t focused_ = 0;
};

}  // namespace r50

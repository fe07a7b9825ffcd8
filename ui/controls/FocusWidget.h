#pragma once

#include <cstdint>

#include "graphics/TextFlags.h"
#include "ui/controls/ControlHost.h"
#include "ui/controls/Widget.h"

namespace r50 {

// A control that can hold the focus: buttons, check boxes, radio buttons and every input
// control. Its state byte is what ENT changes (pressed, checked, or for an input control
// editing). The form moves the focus; the keys that reach the focused control go to its hooks,
// and each kind does there what it does.
class FocusWidget : public Widget {
 public:
  FocusWidget(SharedHandle<Canvas> canvas, const Rect& rect);

  // ENT pressed (1) or released (0) while the control has the focus.
  virtual void press(bool pressed);
  // The popup help beside the control.
  virtual void showHelp();
  virtual void setHelp(const String& help);

  // ---- Key hooks, called by the form on the focused control in `slot` ----
  // ENT, pressed or released. By default the control is pressed, and its release reports a
  // change of value.
  virtual void keyEnter(bool pressed, ControlHost& form, int slot);
  // EXIT released: true when the control used it; otherwise the form closes or refuses.
  virtual bool keyExit(ControlHost& form);
  // The focus moved away from the control (its focus mark is already cleared).
  virtual void leave();

  const String& help() const { return help_; }
  // The focus mark is set and cleared by the form, and by a control while it reports to it.
  bool focused() const { return focused_ != 0; }
  void setFocused(bool focused) { focused_ = focused; }

 protected:
  std::uint8_t state_ = 0;

 private:
  String help_;
  std::uint8_t focused_ = 0;
};

// The colour of a focused control's text on its focus box: slot 10 on the box of an active
// window, slot 12 on that of an inactive one.
constexpr std::uint32_t focusTextColour(bool active) {
  return active ? TextColourSlot : TextColourSlot | TextColourSecond;
}

}  // namespace r50

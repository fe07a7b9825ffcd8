/*
 * Radio buttons grouped by the layout record's extra value. ENT on a grouped button presses every
 * same-group button among the form's slots, so on release only the focused one stays checked; each
 * member then reports a change.
 */
#include "ui/controls/RadioButton.h"

#include "ui/controls/CheckBox.h"

namespace r50 {

namespace {

SharedHandle<Widget> makeRadioButton(const ControlArgs& args) {
  SharedHandle<RadioButton> button = makeShared<RadioButton>(args.canvas, args.rect);
  if (button) button->setRadioGroup(args.extra);
  return button;
}

}  // namespace

constinit const ControlMaker RadioButton::kMaker{ControlKind::RadioButton, &makeRadioButton};

// A slot is a member only if its control is a RadioButton with the same group number, and the
// calling button itself passes the test.
RadioButton* RadioButton::member(const ControlHost& form, int slot) const {
  auto* other = dynamic_cast<RadioButton*>(form.control(slot));
  return other != nullptr && other->radioGroup_ == radioGroup_ ? other : nullptr;
}

void RadioButton::keyEnter(bool pressed, ControlHost& form, int slot) {
  // Any negative group, not only -1, makes the button ungrouped.
  if (radioGroup_ < 0) {
    FocusWidget::keyEnter(pressed, form, slot);
    return;
  }
  for (int other = 0; other < form.controlCount(); ++other) {
    if (RadioButton* button = member(form, other)) button->press(pressed);
  }
  // Changes are reported only on release, after every member's state is settled.
  if (pressed) return;
  for (int other = 0; other < form.controlCount(); ++other) {
    if (member(form, other) != nullptr) form.controlChanged(other);
  }
}

void RadioButton::draw(bool active) {
  if (!visible() || !hasCanvas()) return;
  drawMarkedChoice(canvas(), *this, checked() ? kImageOn : kImageOff, active, textFlags(0));
}

}  // namespace r50

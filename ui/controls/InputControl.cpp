/*
 * Base input control: the state byte is the editing flag, and each arrow hook consumes only
 * releases. On ENT release the control either runs the form's action while editing, or toggles
 * editing against the form's current mode and reports the switch.
 */
#include "ui/controls/InputControl.h"

namespace r50 {

InputControl::InputControl(SharedHandle<Canvas> canvas, const Rect& rect) : FocusWidget(std::move(canvas), rect) {
  isInput_ = 1;
}

bool InputControl::arrowDown(bool pressed) { return pressed; }
bool InputControl::arrowUp(bool pressed) { return pressed; }
bool InputControl::arrowLeft(bool pressed) { return pressed; }
bool InputControl::arrowRight(bool pressed) { return pressed; }

void InputControl::setEditing(bool on) { state_ = on ? 1 : 0; }

void InputControl::cancelEditing() { state_ = 0; }

void InputControl::keyEnter(bool pressed, ControlHost& form, int slot) {
  if (pressed) return;
  if (form.editing() && actsOnEnter()) {
    form.controlAction(slot);
    return;
  }
  if (!togglesEditOnEnter()) {
    form.refuseKey();
    return;
  }
  setEditing(!form.editing());
  // In the base the flag always ends up opposite to the form's mode. When an overriding setEditing
  // leaves it equal, the key is refused instead of reporting a switch.
  if (editing() == form.editing()) {
    form.refuseKey();
    return;
  }
  form.editingSwitched(editing());
}

bool InputControl::keyExit(ControlHost& form) {
  if (!form.editing()) return false;
  setEditing(false);
  form.editingSwitched(false);
  return true;
}

bool InputControl::arrow(Direction direction, bool pressed) {
  switch (direction) {
    case Direction::Up:
      return arrowUp(pressed);
    case Direction::Down:
      return arrowDown(pressed);
    case Direction::Left:
      return arrowLeft(pressed);
    case Direction::Right:
      return arrowRight(pressed);
  }
  // Reached only for a Direction outside the four cases, which is treated like the base arrows:
  // the press is returned as not consumed.
  return pressed;
}

}  // namespace r50

#pragma once

#include <cstdint>

#include "ui/NavigationTable.h"
#include "ui/controls/FocusWidget.h"

namespace r50 {

// A control whose value is edited with the arrow keys while the form is in editing mode: ENT
// switches editing on and off, and meanwhile the arrows go to the control instead of moving the
// focus. Its state byte is the editing flag.
class InputControl : public FocusWidget {
 public:
  InputControl(SharedHandle<Canvas> canvas, const Rect& rect);

  // The arrows while editing: each returns true when the key was NOT consumed (the form then
  // refuses it). The base consumes releases only.
  virtual bool arrowDown(bool pressed);
  virtual bool arrowUp(bool pressed);
  virtual bool arrowLeft(bool pressed);
  virtual bool arrowRight(bool pressed);
  // Starts or ends editing; starting saves the value that cancelEditing restores.
  virtual void setEditing(bool on);
  virtual void cancelEditing();

  // ENT released: acts while editing when the control acts on ENT; otherwise switches editing
  // (on when the form is not editing, off when it is) and tells the form, or refuses when the
  // control does not switch. A press does nothing.
  void keyEnter(bool pressed, ControlHost& form, int slot) override;
  // EXIT while the form is editing ends editing.
  bool keyExit(ControlHost& form) override;

  // The arrow operation of a direction.
  bool arrow(Direction direction, bool pressed);
  bool editing() const { return state_ != 0; }
  bool actsOnEnter() const { return actOnEnter_ != 0; }
  bool togglesEditOnEnter() const { return toggleEditOnEnter_ != 0; }
  bool drawsFocusBox() const { return focusBox_ != 0; }

 protected:
  std::uint8_t actOnEnter_ = 0;
  std::uint8_t toggleEditOnEnter_ = 1;
  std::uint8_t focusBox_ = 1;
};

}  // namespace r50

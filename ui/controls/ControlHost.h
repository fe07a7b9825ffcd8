#pragma once

#include <cstdint>

namespace r50 {

class Widget;

// The form as its controls see it while they handle a key: its control slots, its editing mode
// and the operations through which a control tells the form what happened. A control never
// talks to a server; the form reacts to these reports.
class ControlHost {
 public:
  virtual ~ControlHost() = default;

  // The form's control slots; a slot may be empty.
  virtual std::int16_t controlCount() const = 0;
  virtual Widget* control(int slot) const = 0;
  // True while the arrows go to the focused control instead of moving the focus.
  virtual bool editing() const = 0;

  // The control in a slot changed its value, was committed (a button let go), or asked for its
  // action (ENT on an input control that acts while editing).
  virtual void controlChanged(int slot) = 0;
  virtual void controlCommitted(int slot) = 0;
  virtual void controlAction(int slot) = 0;
  // The key is refused (the group manager sounds the refusal).
  virtual void refuseKey() = 0;
  // The focused control started or stopped editing: the form follows it.
  virtual void editingSwitched(bool on) = 0;
};

}  // namespace r50

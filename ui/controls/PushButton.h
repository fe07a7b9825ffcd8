#pragma once

#include "ui/ControlMaker.h"
#include "ui/controls/FocusWidget.h"

namespace r50 {

// A button: pressed while ENT is held on it, committed when ENT lets it go, and let go without
// a commit when the focus leaves it first.
class PushButton final : public FocusWidget {
 public:
  static const ControlMaker kMaker;

  PushButton(SharedHandle<Canvas> canvas, const Rect& rect);
  void draw(bool active) override;
  void press(bool pressed) override { state_ = pressed ? 1 : 0; }
  void keyEnter(bool pressed, ControlHost& form, int slot) override;
  void leave() override;
  bool pressed() const { return state_ != 0; }
};

}  // namespace r50

#pragma once

#include "ui/controls/FocusWidget.h"

namespace r50 {

// A button: pressed while ENT is held on it; the form commits it on the release and lets it go
// without a commit when the focus leaves it first.
class PushButton final : public FocusWidget {
 public:
  PushButton(SharedHandle<Canvas> canvas, const Rect& rect);
  void draw(bool active) override;
  void press(bool pressed) override { state_ = pressed ? 1 : 0; }
  bool pressed() const { return state_ != 0; }
};

}  // namespace r50

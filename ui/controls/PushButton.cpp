#include "ui/controls/PushButton.h"

#include <algorithm>

#include "graphics/DrawingStyle.h"

namespace r50 {

namespace {

SharedHandle<Widget> makePushButton(const ControlArgs& args) {
  return makeShared<PushButton>(args.canvas, args.rect);
}

}  // namespace

constinit const ControlMaker PushButton::kMaker{ControlKind::PushButton, &makePushButton};

PushButton::PushButton(SharedHandle<Canvas> canvas, const Rect& rect) : FocusWidget(std::move(canvas), rect) {
  releaseOnLeave_ = 1;
}

void PushButton::keyEnter(bool pressed, ControlHost& form, int slot) {
  if (pressed || !this->pressed()) {
    press(pressed);
    return;
  }
  // Let go while held down: the button comes up and is committed, unmarked while the form acts.
  press(false);
  setFocused(false);
  form.controlCommitted(slot);
  setFocused(true);
}

// A button left while ENT holds it comes up without a commit.
void PushButton::leave() { press(false); }

void PushButton::draw(bool active) {
  if (!visible() || !hasCanvas()) return;
  Canvas& c = canvas();
  c.box(rect(), pressed() ? BoxSunken : BoxRaised);
  // The text block is centred in the button; TextAboveDescent lifts the glyphs by the descent,
  // which the capitals do not use.
  const int centreX = x() + width() / 2;
  const int top = y() + (height() - textHeight()) / 2;
  const int textY = top + descent();
  if (focused()) {
    const int left = centreX - textWidth() / 2;
    const int x1 = std::max<int>(left - 2, x() + 2);
    const int y1 = std::max<int>(top - 2, y() + 2);
    const int x2 = std::min<int>(left + textWidth(), right() - 2);
    const int y2 = std::min<int>(top + textHeight(), bottom() - 2);
    c.box(x1, y1, x2, y2, active ? BoxFillAlternate : BoxFillAlternate2);
  }
  selectFont();
  const std::uint32_t colour = focused() ? focusTextColour(active) : 0;
  c.drawText(centreX, textY, shownText(), textFlags(TextAboveDescent | TextCentreX | colour));
}

}  // namespace r50

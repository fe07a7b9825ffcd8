/*
 * Default behaviour of a focusable control: the constructor marks it focusable, showHelp draws a
 * balloon only when there is both a canvas and help text, and ENT presses the control and reports
 * a change only on release.
 */
#include "ui/controls/FocusWidget.h"

#include "graphics/HintBox.h"

namespace r50 {

FocusWidget::FocusWidget(SharedHandle<Canvas> canvas, const Rect& rect) : Widget(std::move(canvas), rect) {
  isFocusWidget_ = 1;
}

void FocusWidget::press(bool /*pressed*/) {}

void FocusWidget::showHelp() {
  if (!hasCanvas() || help_.isEmpty()) return;
  drawHelpBalloon(canvas(), help_, rect());
}

void FocusWidget::setHelp(const String& help) { help_ = help; }

void FocusWidget::keyEnter(bool pressed, ControlHost& form, int slot) {
  press(pressed);
  if (!pressed) form.controlChanged(slot);
}

bool FocusWidget::keyExit(ControlHost& /*form*/) { return false; }

void FocusWidget::leave() {}

}  // namespace r50

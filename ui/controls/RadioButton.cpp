#include "ui/controls/RadioButton.h"

#include "ui/controls/CheckBox.h"

namespace r50 {

void RadioButton::draw(bool active) {
  if (!visible() || !hasCanvas()) return;
  drawMarkedChoice(canvas(), *this, checked() ? kImageOn : kImageOff, active, textFlags(0));
}

}  // namespace r50

/*
 * Draws check boxes and, through drawMarkedChoice, any marked choice: the marker image from group
 * 0 at the left, the text 16 pixels to its right, and a focus fill behind the text when focused.
 */
#include "ui/controls/CheckBox.h"

#include <algorithm>

#include "graphics/DrawingStyle.h"

namespace r50 {

namespace {

SharedHandle<Widget> makeCheckBox(const ControlArgs& args) {
  return makeShared<CheckBox>(args.canvas, args.rect);
}

}  // namespace

constinit const ControlMaker CheckBox::kMaker{ControlKind::CheckBox, &makeCheckBox};

void drawMarkedChoice(Canvas& c, const FocusWidget& control, int image, bool active,
                      std::uint32_t disabledFlag) {
  const int x = control.x(), y = control.y();
  c.selectImageGroup(0);
  // The image is raised 4 pixels from the line's middle, so a line height of 14 puts it at y + 3.
  c.drawImage(x, y + control.lineHeight() / 2 - 4, image, false, false);
  std::uint32_t flags = TextAboveDescent;
  if (control.focused()) {
    // The focus box runs from x + 14 to the text's end plus 17, clamped to the control. For
    // example, x 10 and textWidth 40 give 67 unless right() is smaller.
    const int x2 = std::min<int>(x + control.textWidth() + 17, control.right());
    const int y2 = std::min<int>(y + control.textHeight() + 3, control.bottom());
    // The active flag picks the fill and its matching text colour.
    c.box(x + 14, y, x2, y2, active ? BoxFillAlternate : BoxFillAlternate2);
    flags |= focusTextColour(active);
  }
  c.setFont(control.font());
  c.drawText(x + 16, y + 2, control.shownText(), flags | disabledFlag);
}

void CheckBox::draw(bool active) {
  if (!visible() || !hasCanvas()) return;
  // Image 37 is drawn when checked and 36 when cleared.
  drawMarkedChoice(canvas(), *this, checked() ? kImageOn : kImageOff, active, textFlags(0));
}

}  // namespace r50

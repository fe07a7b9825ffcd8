/*
 * Creates labels from layout records, taking the alignment from the record's extra value, and
 * draws the text at the top edge of the rectangle, anchored left, centred or right.
 */
#include "ui/controls/Label.h"

namespace r50 {

namespace {

SharedHandle<Widget> makeLabel(const ControlArgs& args) {
  SharedHandle<Label> label = makeShared<Label>(args.canvas, args.rect);
  if (label) label->setAlignment(args.extra);
  return label;
}

}  // namespace

constinit const ControlMaker Label::kMaker{ControlKind::Label, &makeLabel};

void Label::draw(bool /*active*/) {
  if (!visible() || !hasCanvas()) return;
  selectFont();
  switch (alignment_) {
    case Centre:
      // The anchor is the middle pixel, so width 11 at x=0 centres on x=5. Any alignment other
      // than Centre or Right falls to the left-anchored default.
      canvas().drawText(x() + (width() - 1) / 2, y(), shownText(), textFlags(TextAboveDescent | TextCentreX));
      break;
    case Right:
      canvas().drawText(right(), y(), shownText(), textFlags(TextAboveDescent | TextRight));
      break;
    default:
      canvas().drawText(x(), y(), shownText(), textFlags(TextAboveDescent));
      break;
  }
}

}  // namespace r50

#include "ui/controls/Label.h"

namespace r50 {

void Label::draw(bool /*active*/) {
  if (!visible() || !hasCanvas()) return;
  selectFont();
  switch (alignment_) {
    case Centre:
      canvas().drawText(x() + (width() - 1) / 2, y(), shownText(), textFlags(0x801));
      break;
    case Right:
      canvas().drawText(right(), y(), shownText(), textFlags(0x840));
      break;
    default:
      canvas().drawText(x(), y(), shownText(), textFlags(0x800));
      break;
  }
}

}  // namespace r50

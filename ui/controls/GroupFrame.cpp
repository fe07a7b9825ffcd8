/*
 * Draws an etched frame around the rectangle. With a caption, the frame's top edge drops to half
 * the text height, and a filled box blanks that edge behind the caption text.
 */
#include "ui/controls/GroupFrame.h"

#include <algorithm>

#include "graphics/DrawingStyle.h"

namespace r50 {

namespace {

SharedHandle<Widget> makeGroupFrame(const ControlArgs& args) {
  return makeShared<GroupFrame>(args.canvas, args.rect);
}

}  // namespace

constinit const ControlMaker GroupFrame::kMaker{ControlKind::GroupFrame, &makeGroupFrame};

void GroupFrame::draw(bool /*active*/) {
  if (!visible() || !hasCanvas()) return;
  Canvas& c = canvas();
  if (shownText().isEmpty()) {
    c.box(rect(), BoxEtched);
    return;
  }
  // The caption is held to 6 pixels less than the frame width, so the blanking box (x+4 to
  // x+captionWidth+5) ends no further right than the frame's right edge.
  const int captionWidth = std::min<int>(textWidth(), width() - 6);
  const int half = textHeight() / 2;
  c.box(x(), y() + half, right(), bottom(), BoxEtched);
  c.box(x() + 4, y(), x() + captionWidth + 5, y() + half + 2, BoxFill);
  selectFont();
  c.drawText(x() + 5, y() + 1, shownText(), textFlags(TextAboveDescent));
}

}  // namespace r50

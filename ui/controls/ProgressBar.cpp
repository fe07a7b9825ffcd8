/*
 * A percentage bar: setPercent clamps the value, and draw puts the caption on top, then a sunken
 * box below it, a fill of fillWidth pixels inside the border, and the percent figure centred over
 * the whole bar.
 */
#include "ui/controls/ProgressBar.h"

#include "graphics/DrawingStyle.h"

namespace r50 {

namespace {

SharedHandle<Widget> makeProgressBar(const ControlArgs& args) {
  return makeShared<ProgressBar>(args.canvas, args.rect);
}

}  // namespace

constinit const ControlMaker ProgressBar::kMaker{ControlKind::ProgressBar, &makeProgressBar};

void ProgressBar::setPercent(std::int16_t percent) {
  // Clamps the value, so -5 becomes 0 and 150 becomes 100. This keeps fillWidth within the inner
  // width.
  percent_ = percent < 0 ? std::int16_t{0} : percent > 100 ? std::int16_t{100} : percent;
}

void ProgressBar::draw(bool /*active*/) {
  if (!visible() || !hasCanvas()) return;
  Canvas& c = canvas();
  selectFont();
  int barTop = y();
  if (!shownText().isEmpty()) {
    c.drawText(x() + (width() - 1) / 2, y(), shownText(), textFlags(TextAboveDescent | TextCentreX));
    // With a caption, the bar starts one pixel below the caption's text, leaving out its descent.
    barTop = y() + textHeight() - descent() + 1;
  }
  c.box(x(), barTop, right(), bottom(), BoxSunken);
  // Example: width 104 at x=0 and 50% gives (103-4)*50/100 = 49, so the fill spans x 2..50.
  if (fillWidth() > 0) c.box(x() + 2, barTop + 2, x() + 1 + fillWidth(), bottom() - 2, BoxFillAlternate);
  String figure = String::fromInt16(percent_);
  figure.append(String("%"));
  // The figure sits on both the filled and the empty part: a halo keeps it readable on either.
  c.drawText(x() + (width() - 1) / 2, (barTop + bottom() + 1) / 2, figure,
             textFlags(TextCentreX | TextCentreY | TextHalo));
}

}  // namespace r50

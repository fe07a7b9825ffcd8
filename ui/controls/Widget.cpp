/*
 * Base control state: the constructor derives width and height from the inclusive rectangle and
 * loads the default font. Each font or text change reruns the layout that fits the text into the
 * control, which may switch the control to a smaller font.
 */
#include "ui/controls/Widget.h"

#include "graphics/TextMeasure.h"

namespace r50 {

Widget::Widget(SharedHandle<Canvas> canvas, const Rect& rect)
    : rect_(rect),
      width_(static_cast<std::int16_t>(rect.x2 - rect.x1 + 1)),
      height_(static_cast<std::int16_t>(rect.y2 - rect.y1 + 1)),
      canvas_(std::move(canvas)) {
  setFont(11);
}

void Widget::setFont(FontId font) {
  font_ = font;
  FontMetrics metrics;
  fontMetrics(font, metrics);
  lineHeight_ = metrics.lineHeight;
  descent_ = metrics.descent;
  layOut();
}

void Widget::setText(const String& text) {
  text_ = text;
  layOut();
}

void Widget::layOut() {
  if (text_.isEmpty()) {
    shown_ = String();
    textWidth_ = 0;
    textHeight_ = lineHeight_;
    return;
  }
  // Controls that release on leaving give up 4 more pixels in each direction for their border.
  const int border = releaseOnLeave_ != 0 ? 4 : 0;
  FittedText fitted;
  // When fitText reports failure (nonzero), the text is shown as given, with zero measured width
  // and height.
  if (fitText(font_, text_, width_ - 1 - border, height_ - 1 - border, fitted) != 0) {
    shown_ = text_;
    textWidth_ = 0;
    textHeight_ = 0;
    return;
  }
  if (fitted.font != font_) {
    // The text needs a smaller font of the family: the control takes it.
    font_ = fitted.font;
    FontMetrics metrics;
    fontMetrics(font_, metrics);
    lineHeight_ = metrics.lineHeight;
    descent_ = metrics.descent;
  }
  shown_ = fitted.text;
  textWidth_ = static_cast<std::int16_t>(fitted.size.width);
  textHeight_ = static_cast<std::int16_t>(fitted.size.height);
}

void Widget::selectFont() const {
  if (canvas_) canvas_->setFont(font_);
}

}  // namespace r50

/*
 * A scroll bar that keeps its thumb in track pixels. The constructor picks the orientation from
 * the rectangle's shape, and each change of range or window recomputes the thumb, marking the bar
 * full when the track is too short or the thumb would cover it. draw skips a full bar unless
 * always-draw is set; otherwise it fills the track between two end boxes and draws the thumb and
 * arrow images.
 */
#include "ui/controls/ScrollBar.h"

#include "graphics/DrawingStyle.h"

namespace r50 {

namespace {

constexpr int kUpArrow = 14, kDownArrow = 15, kRightArrow = 16, kLeftArrow = 17;

SharedHandle<Widget> makeScrollBar(const ControlArgs& args) {
  return makeShared<ScrollBar>(args.canvas, args.rect);
}

}  // namespace

constinit const ControlMaker ScrollBar::kMaker{ControlKind::ScrollBar, &makeScrollBar};

ScrollBar::ScrollBar(SharedHandle<Canvas> canvas, const Rect& rect) : Widget(std::move(canvas), rect) {
  vertical_ = height() > width() ? 1 : 0;
  layOutThumb();
}

void ScrollBar::setRange(std::int32_t min, std::int32_t max) {
  min_ = min;
  max_ = max;
  layOutThumb();
}

void ScrollBar::setWindow(std::int32_t first, std::int32_t last) {
  first_ = first;
  last_ = last;
  layOutThumb();
}

void ScrollBar::layOutThumb() {
  // The track is the bar's length less the end boxes, so a length of 39 or less leaves at most
  // kMinimumThumb pixels and counts as full.
  const int length = vertical_ != 0 ? height() : width();
  const int track = length - kEndBoxes;
  thumbStart_ = thumbEnd_ = 0;
  full_ = 0;
  if (track <= kMinimumThumb) {
    full_ = 1;
    return;
  }
  // An empty or inverted range leaves the thumb empty (start equal to end) but not full.
  if (max_ <= min_) return;
  // 64-bit arithmetic keeps the range and the products with the track from overflowing for any
  // 32-bit limits.
  const std::int64_t range = static_cast<std::int64_t>(max_) - min_ + 1;
  // The thumb is placed from the window's offset into the range, so a range that does not start
  // at 0 still starts the thumb at the top of the track.
  std::int64_t start = (static_cast<std::int64_t>(first_) - min_) * track / range;
  // Example: range 0..99, window 10..19 and track 100 give start 10 and end 20.
  std::int64_t end = (static_cast<std::int64_t>(last_) - min_ + 1) * track / range;
  // A short thumb is widened around its place, with the odd pixel going to the start: 10..13
  // (width 3) is missing 5 and becomes 7..15.
  if (end - start < kMinimumThumb) {
    const std::int64_t missing = kMinimumThumb - (end - start);
    end += missing / 2;
    start -= missing - missing / 2;
  }
  // A thumb that widening pushed above the track is shifted down. If it would then span the whole
  // track, the bar is full.
  if (start < 0) {
    if (end - start >= track) {
      full_ = 1;
      return;
    }
    end -= start;
    start = 0;
  }
  // A thumb running past the track's end is shifted back so it ends exactly at the track's end.
  if (end > track) {
    start -= end - track;
    end = track;
  }
  thumbStart_ = static_cast<int>(start);
  thumbEnd_ = static_cast<int>(end);
}

void ScrollBar::draw(bool /*active*/) {
  if (!visible() || !hasCanvas()) return;
  if (full_ != 0 && alwaysDraw_ == 0) return;
  Canvas& c = canvas();
  c.selectImageGroup(0);
  const int thumbStyle = highlighted_ != 0 ? BoxThinRaisedAlternate : BoxThinRaised;
  const bool thumb = thumbEnd_ > thumbStart_;
  if (vertical_ != 0) {
    // The track starts 15 pixels in from each end, after the end boxes at offsets 0..14, and the
    // thumb offsets are added to that start.
    c.box(x(), y() + 15, right(), bottom() - 15, BoxPattern);
    if (thumb) c.box(x(), y() + 15 + thumbStart_, right(), y() + 15 + thumbEnd_, thumbStyle);
    c.box(x(), y(), right(), y() + 14, BoxThinRaised);
    c.drawImage(x() + width() / 2 - 4, y() + 5, kUpArrow, false, false);
    c.box(x(), bottom() - 14, right(), bottom(), BoxThinRaised);
    c.drawImage(x() + width() / 2 - 4, bottom() - 9, kDownArrow, false, false);
  } else {
    c.box(x() + 15, y(), right() - 15, bottom(), BoxPattern);
    if (thumb) c.box(x() + 15 + thumbStart_, y(), x() + 15 + thumbEnd_, bottom(), thumbStyle);
    c.box(x(), y(), x() + 14, bottom(), BoxThinRaised);
    c.drawImage(x() + 5, y() + height() / 2 - 4, kLeftArrow, false, false);
    c.box(right() - 14, y(), right(), bottom(), BoxThinRaised);
    c.drawImage(right() - 9, y() + height() / 2 - 4, kRightArrow, false, false);
  }
}

}  // namespace r50

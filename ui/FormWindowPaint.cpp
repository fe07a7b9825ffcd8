// Painting a form: the paint states the group manager sends, the frame with its horizontal or
// vertical title, the controls with the focused one on top, and the help balloon.
#include "graphics/DrawingStyle.h"
#include "graphics/TextFlags.h"
#include "ui/FormWindow.h"
#include "ui/WindowColours.h"
#include "servers/WindowEvent.h"
#include "ui/controls/FocusWidget.h"

namespace r50 {

namespace {

// What each paint state does to the paint flags; -1 leaves a flag as it is.
struct PaintStateRow {
  std::int8_t active, lit, showHelp, titleAlternate, titleHighlight;
  // transient: 1 set while painting and cleared after, 0 cleared after painting, -1 unchanged.
  std::int8_t transient;
};

constexpr PaintStateRow kPaintStates[8] = {
    {0, 0, 0, 0, -1, -1},  // 29 unselected pane
    {1, 1, 0, 0, -1, -1},  // 30 normal
    {1, 1, 0, 0, -1, 1},   // 31 the selected pane alone
    {0, 1, 0, 0, -1, -1},  // 32 covered
    {1, 1, 1, 0, -1, 0},   // 33 with popup help
    {1, 1, 1, 0, -1, 1},   // 34 with popup help, the pane alone
    {1, 1, 0, 1, 1, -1},   // 35 pane selection, blink off
    {1, 1, 0, 1, 0, -1},   // 36 pane selection, blink on
};

void apply(std::uint8_t& flag, std::int8_t value) {
  if (value >= 0) flag = static_cast<std::uint8_t>(value);
}

constexpr FontId kWindowFont = 11;
// The vertical title is centred across its bar (the documented centring flag).
constexpr std::uint32_t kTitleCentre = TextCentreY;

}  // namespace

void FormWindow::paintState(std::uint32_t event) {
  const PaintStateRow& row = kPaintStates[event - WindowEvent::PaintUnselectedPane];
  suspended_ = 0;
  apply(active_, row.active);
  apply(lit_, row.lit);
  apply(showHelp_, row.showHelp);
  apply(titleAlternate_, row.titleAlternate);
  apply(titleHighlight_, row.titleHighlight);
  if (row.transient == 1) transient_ = 1;
  if (canvas_) {
    applyWindowColours(*canvas_);
    canvas_->setClip(frame_);
  }
  paint();
  if (row.transient >= 0) transient_ = 0;
}

void FormWindow::paint() {
  drawFrame(true);
  drawControls();
}

void FormWindow::drawFrame(bool plain) {
  if (!canvas_) return;
  Canvas& c = *canvas_;
  const int left = frame_.x1, top = frame_.y1, right = frame_.x2, bottom = frame_.y2;
  c.setClip(frame_);
  if (plain) {
    c.box(frame_, BoxRaised);
  } else {
    c.box(frame_, BoxRaisedEmpty);
    c.setColour(SlotPen, 3);
    c.box(left + 2, top + 2, right - 2, bottom - 2, BoxFrame);
  }
  if (!title_.isEmpty()) {
    int style = 0;
    std::uint32_t flags = 0;
    if (titleAlternate_ != 0) {
      style = titleHighlight_ != 0 ? BoxFillAlternate : BoxFill;
      if (titleHighlight_ != 0) flags = TextColourSlot;
    } else {
      style = active_ != 0 ? BoxFillAlternate : BoxFillAlternate2;
      flags = TextColourSlot;
      if (active_ == 0) flags |= TextColourSecond;
    }
    if (verticalTitle_ == 0) {
      if (!plain) c.box(left + 2, top + 2, right - 2, top + 16, BoxFrame);
      c.setClip(left + 3, top + 3, right - 3, top + 15);
      c.box(left + 3, top + 3, right - 3, top + 15, style);
      c.setFont(titleFont_);
      c.drawText(left + 4, top + 9, title_, flags | TextCentreY);
    } else {
      c.setFont(titleFont_);
      c.setClip(left + 3, top + 3, left + 15, bottom - 3);
      c.box(left + 3, top + 3, left + 15, bottom - 3, style);
      c.drawTextTurned(left + 8, bottom - 5, title_, flags | kTitleCentre);
    }
    if (titleFont_ != kWindowFont) c.setFont(kWindowFont);
  }
  c.setClip(frame_);
}

void FormWindow::drawControls() {
  if (!canvas_ || controls_ == nullptr) return;
  Canvas& c = *canvas_;
  for (int slot = 0; slot < controlCount_; ++slot) {
    Widget* w = controls_[slot].get();
    if (w == nullptr || slot == focus_) continue;
    c.setClip(w->rect());
    w->draw(active_ != 0);
  }
  if (Widget* focused = control(focus_)) {
    c.setClip(focused->rect());
    focused->draw(active_ != 0);
  }
  c.setClip(frame_);
  if (showHelp_ != 0) {
    if (FocusWidget* focused = focusWidget(focus_)) focused->showHelp();
    c.setClip(frame_);
  }
}

}  // namespace r50

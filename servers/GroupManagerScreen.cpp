// When and how the group manager composes the screen: every visible window paints itself into
// the one screen Surface in the order and the appearance the manager tells it, and the Surface
// is then presented on the LCD.
#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/ColourSlot.h"
#include "graphics/GraphicsRegistry.h"
#include "graphics/TextFlags.h"
#include "servers/GroupManager.h"

namespace r50 {

namespace {
constexpr FontId kLowBatteryFont = 8;
}  // namespace

// Redraw reasons: 0 now; 1 once the queued keys are worked off (a ping); 2 within the next
// 200 ms, together with every other request of the same kind.
void GroupManager::requestRedraw(std::uint32_t reason) {
  if (paneCount_ == 1 && selected_ == 0 && overlayCount_ == 0) {
    panes_[0].dirty = true;
  } else {
    full_ = true;
  }
  requested_ = true;
  if (reason == 0 || redrawMode_ == 0) {
    redrawMode_ = 0;
  } else if ((reason == 1 && overlayCount_ <= 1) || redrawMode_ == 1) {
    redrawMode_ = 1;
  } else {
    redrawMode_ = 2;
    if (timerIds_[CoalesceTimer] == kNoTimer) startTimer(CoalesceTimer, kCoalesceMs);
  }
}

void GroupManager::resetRedraw() {
  redrawMode_ = 2;
  requested_ = false;
  full_ = false;
  cancelTimer(CoalesceTimer);
}

void GroupManager::compose() {
  if (!displayClient_ || !screen_) {
    // Nothing to draw on yet; the start-up asks again.
    resetRedraw();
    return;
  }
  if (settingsChanged_) {
    settingsChanged_ = false;
    // Every open window reads again what it shows.
    for (int i = 0; i < paneCount_; ++i) deliver(WindowEvent::Refresh, &panes_[static_cast<std::size_t>(i)]);
    for (int i = 0; i < overlayCount_; ++i) deliver(WindowEvent::Refresh, &overlays_[static_cast<std::size_t>(i)]);
    rebuildPageMenu();
  }

  int covering = -1;
  int topShown = -1;
  bool otherThanArrows = false;
  for (int i = overlayCount_ - 1; i >= 0; --i) {
    const WindowRecord& overlay = overlays_[static_cast<std::size_t>(i)];
    if (overlay.identity.category != 3) otherThanArrows = true;
    if (!overlay.shown) continue;
    if (topShown < 0) topShown = i;
    if (covering < 0 && overlay.covers) covering = i;
  }
  const bool full = full_;
  std::uint32_t appearance = WindowEvent::PaintNormal;
  if (inactive_) {
    appearance = full || covering >= 0 ? WindowEvent::PaintHelpFull : WindowEvent::PaintHelpPartial;
  }

  if (covering >= 0) {
    for (int i = 0; i < paneCount_; ++i) {
      WindowRecord& pane = panes_[static_cast<std::size_t>(i)];
      pane.dirty = false;
      deliver(WindowEvent::Suspend, &pane);
    }
  } else {
    bool othersChanged = full || overlayCount_ > 0;
    for (int i = 0; i < paneCount_; ++i) {
      if (i != selected_ && panes_[static_cast<std::size_t>(i)].dirty) othersChanged = true;
    }
    for (int i = 0; i < paneCount_; ++i) {
      WindowRecord& pane = panes_[static_cast<std::size_t>(i)];
      if (!full && !pane.dirty) continue;
      pane.dirty = false;
      if (!pane.window) {
        // A pane with no window (empty, or a window not made) shows blank, never what an
        // earlier layout or a closed pop-up left there.
        clearArea(pane);
        continue;
      }
      std::uint32_t state = WindowEvent::PaintUnselectedPane;
      if (i == selected_) {
        // Only the selected pane changed: it redraws alone. Not while popup help is due, which
        // would otherwise never show on a page of one pane.
        if (!othersChanged && !inactive_) {
          state = WindowEvent::PaintSelectedPaneOnly;
        } else if (selectMode_ != SelectNone) {
          state = blinkOn_ ? WindowEvent::PaintSelectingBlinkOn : WindowEvent::PaintSelectingBlinkOff;
        } else if (otherThanArrows) {
          state = WindowEvent::PaintCovered;
        } else {
          state = appearance;
        }
      }
      deliver(state, &pane);
    }
  }
  for (int i = covering >= 0 ? covering : 0; i < overlayCount_; ++i) {
    WindowRecord& overlay = overlays_[static_cast<std::size_t>(i)];
    if (!overlay.shown || (!full && !overlay.dirty)) continue;
    overlay.dirty = false;
    deliver(i == topShown ? appearance : WindowEvent::PaintCovered, &overlay);
  }
  if (wiring_.timers != nullptr && wiring_.timers->batteryLow()) drawLowBattery();
  graphics().presentSurface(screen_);
  ++compositions_;
  resetRedraw();
}

void GroupManager::clearArea(const WindowRecord& record) {
  if (!screen_) return;
  screen_->fillRows(record.x, record.y, record.x + record.width - 1, record.y + record.height - 1, kBlankPixel);
}

void GroupManager::drawLowBattery() {
  Canvas canvas(screen_, &graphics());
  canvas.setClip(0, 0, kScreenSize - 1, kScreenSize - 1);
  canvas.setFont(kLowBatteryFont);
  canvas.setColourIndex(SlotText, 0);
  canvas.setColourIndex(SlotHalo, 15);
  canvas.drawText(kScreenSize - 1, 2, String("LOW BATT"), TextRight | TextHalo);
}

}  // namespace r50

#include "servers/ScreenComposer.h"

#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/ColourSlot.h"
#include "graphics/GraphicsRegistry.h"
#include "graphics/TextFlags.h"
#include "servers/BatteryPort.h"
#include "servers/DisplayClient.h"
#include "servers/GroupManagerTimers.h"
#include "servers/OverlayStack.h"
#include "servers/PageMenu.h"
#include "servers/PaneGroup.h"
#include "servers/WindowEvent.h"

namespace r50 {

namespace {

constexpr FontId kLowBatteryFont = 8;
// The white of the LCD, which a pane without a window shows.
constexpr std::uint8_t kBlankPixel = 15;

}  // namespace

void ScreenComposer::requestRedraw(std::uint32_t reason) {
  // A page of one selected pane with nothing over it redraws that pane alone.
  if (panes_.count() == 1 && panes_.selected() == 0 && overlays_.count() == 0) {
    panes_.at(0).dirty = true;
  } else {
    full_ = true;
  }
  requested_ = true;
  if (reason == RedrawNow || mode_ == RedrawNow) {
    mode_ = RedrawNow;
  } else if ((reason == RedrawWhenKeysIdle && overlays_.count() <= 1) || mode_ == RedrawWhenKeysIdle) {
    mode_ = RedrawWhenKeysIdle;
  } else {
    mode_ = RedrawCoalesced;
    if (!timers_.running(GroupManagerTimers::CoalesceTimer)) {
      timers_.start(GroupManagerTimers::CoalesceTimer, kCoalesceMs);
    }
  }
}

void ScreenComposer::reset() {
  mode_ = RedrawCoalesced;
  requested_ = false;
  full_ = false;
  timers_.cancel(GroupManagerTimers::CoalesceTimer);
}

void ScreenComposer::compose(const Look& look) {
  if (!display_.canCompose()) {
    // Nothing to draw on yet; the start-up asks again.
    reset();
    return;
  }
  if (settingsChanged_) {
    settingsChanged_ = false;
    refreshWindows();
    pageMenu_.rebuild();
  }
  const OverlayScan scan = scanOverlays();
  std::uint32_t appearance = WindowEvent::PaintNormal;
  if (look.popupHelp) {
    appearance = full_ || scan.covering >= 0 ? WindowEvent::PaintHelpFull : WindowEvent::PaintHelpPartial;
  }
  if (scan.covering >= 0) {
    suspendPanes();
  } else {
    paintPanes(look, scan, appearance);
  }
  paintOverlays(scan, appearance);
  if (battery_ != nullptr && battery_->batteryLow()) drawLowBattery();
  display_.present();
  ++compositions_;
  reset();
}

// Every open window reads again what it shows.
void ScreenComposer::refreshWindows() {
  for (int i = 0; i < panes_.count(); ++i) panes_.at(i).deliver(WindowEvent::Refresh);
  for (int i = 0; i < overlays_.count(); ++i) overlays_.at(i).deliver(WindowEvent::Refresh);
}

ScreenComposer::OverlayScan ScreenComposer::scanOverlays() const {
  OverlayScan scan;
  for (int i = overlays_.count() - 1; i >= 0; --i) {
    const WindowRecord& overlay = overlays_.at(i);
    if (overlay.identity.category != WindowCategory::ArrowsOnly) scan.otherThanArrows = true;
    if (!overlay.shown) continue;
    if (scan.topShown < 0) scan.topShown = i;
    if (scan.covering < 0 && overlay.covers) scan.covering = i;
  }
  return scan;
}

// Under a covering overlay every pane is hidden.
void ScreenComposer::suspendPanes() {
  for (int i = 0; i < panes_.count(); ++i) {
    WindowRecord& pane = panes_.at(i);
    pane.dirty = false;
    pane.deliver(WindowEvent::Suspend);
  }
}

void ScreenComposer::paintPanes(const Look& look, const OverlayScan& scan, std::uint32_t appearance) {
  const int selected = panes_.selected();
  bool othersChanged = full_ || overlays_.count() > 0;
  for (int i = 0; i < panes_.count(); ++i) {
    if (i != selected && panes_.at(i).dirty) othersChanged = true;
  }
  for (int i = 0; i < panes_.count(); ++i) {
    WindowRecord& pane = panes_.at(i);
    if (!full_ && !pane.dirty) continue;
    pane.dirty = false;
    if (!pane.window) {
      // A pane with no window (empty, or a window not made) shows blank, never what an earlier
      // layout or a closed pop-up left there.
      clearArea(pane);
      continue;
    }
    pane.deliver(i == selected ? selectedPaneState(look, scan, othersChanged, appearance)
                               : WindowEvent::PaintUnselectedPane);
  }
}

std::uint32_t ScreenComposer::selectedPaneState(const Look& look, const OverlayScan& scan, bool othersChanged,
                                                std::uint32_t appearance) const {
  // Only the selected pane changed: it redraws alone. Not while popup help is due, which would
  // otherwise never show on a page of one pane.
  if (!othersChanged && !look.popupHelp) return WindowEvent::PaintSelectedPaneOnly;
  if (look.selecting) {
    return look.blinkOn ? WindowEvent::PaintSelectingBlinkOn : WindowEvent::PaintSelectingBlinkOff;
  }
  if (scan.otherThanArrows) return WindowEvent::PaintCovered;
  return appearance;
}

// The shown overlays that need drawing, from the covering one (or the bottom) up: the topmost
// in the appearance, the others covered.
void ScreenComposer::paintOverlays(const OverlayScan& scan, std::uint32_t appearance) {
  for (int i = scan.covering >= 0 ? scan.covering : 0; i < overlays_.count(); ++i) {
    WindowRecord& overlay = overlays_.at(i);
    if (!overlay.shown || (!full_ && !overlay.dirty)) continue;
    overlay.dirty = false;
    overlay.deliver(i == scan.topShown ? appearance : WindowEvent::PaintCovered);
  }
}

void ScreenComposer::clearArea(const WindowRecord& record) {
  display_.screen()->fillRows(record.x, record.y, record.x + record.width - 1, record.y + record.height - 1,
                              kBlankPixel);
}

void ScreenComposer::drawLowBattery() {
  Canvas canvas(display_.screen(), &display_.graphics());
  const int edge = WindowRecord::kScreenSize - 1;
  canvas.setClip(0, 0, edge, edge);
  canvas.setFont(kLowBatteryFont);
  canvas.setColourIndex(SlotText, 0);
  canvas.setColourIndex(SlotHalo, 15);
  canvas.drawText(edge, 2, String("LOW BATT"), TextRight | TextHalo);
}

}  // namespace r50

#pragma once

#include <cstdint>

#include "servers/GroupManagerRequests.h"

namespace r50 {

class BatteryPort;
class DisplayClient;
class GroupManagerTimers;
class OverlayStack;
class PageMenu;
class PaneGroup;
struct WindowRecord;

// When and how the screen is composed: every visible window paints itself into the one screen
// Surface, in the order and the appearance (its paint state) the manager tells it, and the
// Surface is then presented on the LCD. Redraw requests are gathered: one for now is composed at
// the next idle step, one after a ping once the keys waiting are worked off, the others within
// 200 ms, together.
class ScreenComposer {
 public:
  static constexpr std::uint32_t kCoalesceMs = 200;

  // How the panes look beyond what their records say.
  struct Look {
    bool popupHelp = false;  // the keys have been idle: popup help shows
    bool selecting = false;  // panes are being chosen
    bool blinkOn = false;    // the blink phase of the pane chosen
  };

  ScreenComposer(PaneGroup& panes, OverlayStack& overlays, DisplayClient& display, GroupManagerTimers& timers,
                 PageMenu& pageMenu)
      : panes_(panes), overlays_(overlays), display_(display), timers_(timers), pageMenu_(pageMenu) {}

  // The battery watch (null: the battery is never low).
  void attach(BatteryPort* battery) { battery_ = battery; }

  void requestRedraw(std::uint32_t reason);
  // Whether the idle step composes the screen now, with keys waiting or not.
  bool due(bool keysWaiting) const {
    return requested_ && (mode_ == RedrawNow || (mode_ == RedrawWhenKeysIdle && !keysWaiting));
  }
  bool requested() const { return requested_; }
  // The kind of the pending redraw (a RedrawReason).
  std::int32_t mode() const { return mode_; }
  std::uint32_t compositions() const { return compositions_; }
  // Every open window reads again what it shows before the next composition.
  void settingsChanged() { settingsChanged_ = true; }

  void compose(const Look& look);

 private:
  // The overlays as the composition sees them, from the top.
  struct OverlayScan {
    int covering = -1;             // the topmost shown overlay that hides the panes
    int topShown = -1;             // the topmost shown overlay
    bool otherThanArrows = false;  // an overlay is open that takes more than the arrows
  };

  OverlayScan scanOverlays() const;
  void refreshWindows();
  void suspendPanes();
  void paintPanes(const Look& look, const OverlayScan& scan, std::uint32_t appearance);
  std::uint32_t selectedPaneState(const Look& look, const OverlayScan& scan, bool othersChanged,
                                  std::uint32_t appearance) const;
  void paintOverlays(const OverlayScan& scan, std::uint32_t appearance);
  void clearArea(const WindowRecord& record);
  void drawLowBattery();
  void reset();

  PaneGroup& panes_;
  OverlayStack& overlays_;
  DisplayClient& display_;
  GroupManagerTimers& timers_;
  PageMenu& pageMenu_;
  BatteryPort* battery_ = nullptr;

  bool settingsChanged_ = false;
  bool full_ = false;
  bool requested_ = false;
  std::int32_t mode_ = RedrawNow;
  std::uint32_t compositions_ = 0;
};

}  // namespace r50

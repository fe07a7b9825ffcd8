#pragma once

#include <cstdint>

#include "servers/PaneGroup.h"

namespace r50 {

class GroupManagerTimers;
class KeySounds;
class ManagedWindow;
class PageMenu;
class ScreenComposer;

// Choosing a pane. In the pane-selection mode the selected pane blinks, the arrows move the
// selection to the nearest pane in their direction, and ENT, EXIT or PAGES end it; the mode
// chooses among the selectable panes (the page's focus) or among the customizable ones (the data
// box whose contents the Customize dialog then sets). NextPane steps the selection on without
// the mode.
class PaneSelection {
 public:
  static constexpr std::uint32_t kBlinkMs = 500;

  // What the group manager does once the mode has ended.
  enum class Outcome {
    Nothing,
    OpenCustomizeDialog,  // a data box was chosen to customize
    ShowPageAgain,        // customizing was given up: the page is shown again as it was
  };

  PaneSelection(PaneGroup& panes, PageMenu& pageMenu, ScreenComposer& composer, GroupManagerTimers& timers,
                KeySounds& sounds)
      : panes_(panes), pageMenu_(pageMenu), composer_(composer), timers_(timers), sounds_(sounds) {}

  bool active() const { return active_; }
  bool blinkOn() const { return blinkOn_; }

  // Enters the mode over the panes that are `choice`; customizing starts at the pane of
  // `window`. With fewer than two panes to choose from, the mode ends at once as if ENT were let
  // go.
  Outcome begin(PaneGroup::Choice choice, const ManagedWindow* window);
  // A window code while the mode is on and no overlay is open.
  Outcome key(std::uint32_t code);
  // The blink timer ran out.
  void blink();
  // Selects the next selectable pane, cyclically.
  void nextPane();

 private:
  Outcome chosen(std::uint32_t code);
  void leave();
  bool move(int dx, int dy);

  PaneGroup& panes_;
  PageMenu& pageMenu_;
  ScreenComposer& composer_;
  GroupManagerTimers& timers_;
  KeySounds& sounds_;

  bool active_ = false;
  PaneGroup::Choice choice_ = PaneGroup::Selectable;
  // The selection before customizing, given back when it is given up.
  std::int16_t remembered_ = -1;
  bool blinkOn_ = false;
};

}  // namespace r50

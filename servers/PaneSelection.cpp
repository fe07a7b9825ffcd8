#include "servers/PaneSelection.h"

#include "servers/GroupManagerTimers.h"
#include "servers/KeySounds.h"
#include "servers/PageMenu.h"
#include "servers/ScreenComposer.h"
#include "servers/WindowEvent.h"

namespace r50 {

namespace {

// A pane's distance from the current one along the direction (dx, dy), as an i16; a pane off
// the current row or column scores -320 and never qualifies.
int distanceAlong(const WindowRecord& pane, const WindowRecord& current, int dx, int dy) {
  int sx = 0;
  if (dx != 0) {
    sx = (pane.x - current.x) * dx;
  } else if (pane.x != current.x) {
    sx = -WindowRecord::kScreenSize;
  }
  int total = sx;
  if (dy != 0) {
    total = sx + (pane.y - current.y) * dy;
  } else if (pane.y != current.y) {
    total = -WindowRecord::kScreenSize;
  }
  return static_cast<std::int16_t>(total);
}

}  // namespace

PaneSelection::Outcome PaneSelection::begin(PaneGroup::Choice choice, const ManagedWindow* window) {
  if (choice == PaneGroup::Customizable) {
    remembered_ = panes_.selected();
    panes_.select(-1);
    for (int i = 0; i < panes_.count(); ++i) {
      const WindowRecord& pane = panes_.at(i);
      if (pane.customizable && pane.window && pane.window.get() == window) {
        panes_.select(static_cast<std::int16_t>(i));
        break;
      }
    }
  }
  int choices = 0;
  for (int i = 0; i < panes_.count(); ++i) {
    if (!panes_.qualifies(i, choice)) continue;
    if (panes_.selected() < 0) panes_.select(static_cast<std::int16_t>(i));
    ++choices;
  }
  active_ = true;
  choice_ = choice;
  if (choices < 2) return chosen(WindowEvent::EntReleased);
  blinkOn_ = true;
  timers_.start(GroupManagerTimers::BlinkTimer, kBlinkMs);
  composer_.requestRedraw(RedrawNow);
  return Outcome::Nothing;
}

PaneSelection::Outcome PaneSelection::key(std::uint32_t code) {
  switch (code) {
    case WindowEvent::UpPressed:
    case WindowEvent::DownPressed:
    case WindowEvent::LeftPressed:
    case WindowEvent::RightPressed: {
      const int dx = code == WindowEvent::LeftPressed ? -1 : code == WindowEvent::RightPressed ? 1 : 0;
      const int dy = code == WindowEvent::UpPressed ? -1 : code == WindowEvent::DownPressed ? 1 : 0;
      if (!move(dx, dy)) sounds_.refuse();
      const Outcome outcome = chosen(code);
      composer_.requestRedraw(RedrawNow);
      return outcome;
    }
    case WindowEvent::EntReleased:
    case WindowEvent::ExitReleased:
    case WindowEvent::PagesReleased:
      return chosen(code);
    case WindowEvent::NoKeyPressed:
    case WindowEvent::MenuPressed:
    case WindowEvent::WptPressed:
    case WindowEvent::ZoomInPressed:
    case WindowEvent::ZoomOutPressed:
      sounds_.refuse();
      return Outcome::Nothing;
    default:
      return Outcome::Nothing;
  }
}

// What a key means to the mode after the arrows have moved the selection. Choosing panes: an
// arrow rebuilds the page menu for the pane now selected; the release of ENT, EXIT or PAGES
// ends the mode and stores the choice. Customizing: ENT opens the Customize dialog on the pane
// chosen; EXIT or PAGES gives the old selection back and shows the page again.
PaneSelection::Outcome PaneSelection::chosen(std::uint32_t code) {
  const bool ends = code == WindowEvent::EntReleased || code == WindowEvent::ExitReleased ||
                    code == WindowEvent::PagesReleased;
  if (choice_ == PaneGroup::Customizable) {
    if (!ends) return Outcome::Nothing;
    leave();
    if (code != WindowEvent::EntReleased) panes_.select(remembered_);
    panes_.storeSelection();
    return code == WindowEvent::EntReleased ? Outcome::OpenCustomizeDialog : Outcome::ShowPageAgain;
  }
  if (ends) {
    leave();
    panes_.storeSelection();
  } else {
    pageMenu_.rebuild();
  }
  return Outcome::Nothing;
}

void PaneSelection::leave() {
  active_ = false;
  timers_.cancel(GroupManagerTimers::BlinkTimer);
  composer_.requestRedraw(RedrawNow);
}

void PaneSelection::blink() {
  blinkOn_ = !blinkOn_;
  if (active_) timers_.start(GroupManagerTimers::BlinkTimer, kBlinkMs);
  composer_.requestRedraw(RedrawNow);
}

// Moves the selection to the nearest qualifying pane in the direction (dx, dy), the earlier pane
// on equal scores; false when there is none.
bool PaneSelection::move(int dx, int dy) {
  const int selected = panes_.selected();
  if (selected < 0 || selected >= panes_.count()) return false;
  const WindowRecord& current = panes_.at(selected);
  int best = WindowRecord::kScreenSize * ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
  int winner = -1;
  for (int i = 0; i < panes_.count(); ++i) {
    if (!panes_.qualifies(i, choice_)) continue;
    const int distance = distanceAlong(panes_.at(i), current, dx, dy);
    if (distance >= 1 && distance < best) {
      best = distance;
      winner = i;
    }
  }
  if (winner < 0 || winner == selected) return false;
  panes_.select(static_cast<std::int16_t>(winner));
  return true;
}

void PaneSelection::nextPane() {
  const int count = panes_.count();
  if (count == 0) {
    sounds_.refuse();
    return;
  }
  const int selected = panes_.selected();
  const int from = selected >= 0 ? selected : count - 1;
  int next = from;
  for (int step = 1; step <= count; ++step) {
    const int candidate = (from + step) % count;
    if (panes_.at(candidate).selectable) {
      next = candidate;
      break;
    }
  }
  if (next == selected || !panes_.at(next).selectable) {
    sounds_.refuse();
    return;
  }
  panes_.select(static_cast<std::int16_t>(next));
  pageMenu_.rebuild();
  panes_.storeSelection();
  composer_.requestRedraw(RedrawNow);
}

}  // namespace r50

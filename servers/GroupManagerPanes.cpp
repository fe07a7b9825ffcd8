// Choosing a pane: the pane-selection mode (the arrows move a blinking selection over the panes
// of the page, ENT, EXIT or PAGES end it), the next pane, and the page menu that follows the
// selected pane.
#include "servers/GroupManager.h"

namespace r50 {

// Customizing requires the customizable flag; any other mode, pane selection included, uses the
// selectable flag.
bool GroupManager::qualifies(const WindowRecord& pane, SelectMode mode) const {
  return mode == SelectToCustomize ? pane.customizable : pane.selectable;
}

// Windows are closed first so that the blinking selection is drawn over the bare panes.
void GroupManager::selectPanes(SelectMode mode, const ManagedWindow* window) {
  closeAllWindows(true);
  // The current selection is saved so that EXIT or PAGES can restore it. The selection then starts
  // on the pane holding the given window object, if that pane is customizable; otherwise it stays
  // -1.
  if (mode == SelectToCustomize) {
    rememberedSelection_ = selected_;
    selected_ = -1;
    for (int i = 0; i < paneCount_; ++i) {
      const WindowRecord& pane = panes_[static_cast<std::size_t>(i)];
      if (pane.customizable && pane.window && pane.window.get() == window) {
        selected_ = static_cast<std::int16_t>(i);
        break;
      }
    }
  }
  int count = 0;
  for (int i = 0; i < paneCount_; ++i) {
    if (!qualifies(panes_[static_cast<std::size_t>(i)], mode)) continue;
    // An existing selection is kept, even one that does not qualify; only -1 falls to the first
    // qualifying pane.
    if (selected_ < 0) selected_ = static_cast<std::int16_t>(i);
    ++count;
  }
  selectMode_ = mode;
  // With fewer than two qualifying panes there is nothing to choose, so the mode ends at once as
  // if ENT were released. In customize mode this opens the customize dialog directly.
  if (count >= 2) {
    blinkOn_ = true;
    startTimer(BlinkTimer, kBlinkMs);
    requestRedraw(0);
  } else {
    selectionCallback(WindowEvent::EntReleased);
  }
}

// A failed arrow move still calls selectionCallback, so the page menu is rebuilt either way. Keys
// not listed here, arrow releases included, are dropped silently.
void GroupManager::selectionKey(std::uint32_t code) {
  switch (code) {
    case WindowEvent::UpPressed:
    case WindowEvent::DownPressed:
    case WindowEvent::LeftPressed:
    case WindowEvent::RightPressed: {
      const int dx = code == WindowEvent::LeftPressed ? -1 : code == WindowEvent::RightPressed ? 1 : 0;
      const int dy = code == WindowEvent::UpPressed ? -1 : code == WindowEvent::DownPressed ? 1 : 0;
      if (!moveSelection(dx, dy)) playRefusal();
      selectionCallback(code);
      requestRedraw(0);
      return;
    }
    case WindowEvent::EntReleased:
    case WindowEvent::ExitReleased:
    case WindowEvent::PagesReleased:
      selectionCallback(code);
      return;
    case WindowEvent::NoKeyPressed:
    case WindowEvent::MenuPressed:
    case WindowEvent::WptPressed:
    case WindowEvent::ZoomInPressed:
    case WindowEvent::ZoomOutPressed:
      playRefusal();
      return;
    default:
      return;
  }
}

// The nearest qualifying pane in the direction (dx, dy), scored by the distance along the
// direction; panes off the current row or column score -320 and never qualify.
bool GroupManager::moveSelection(int dx, int dy) {
  if (selected_ < 0 || selected_ >= paneCount_) return false;
  const WindowRecord& current = panes_[static_cast<std::size_t>(selected_)];
  // The limit is 320 per unit of direction, so only scores from 1 to 319 can win. Example: moving
  // right (dx 1) from x 0, y 0, a pane at x 100, y 0 scores 100 and can win, while a pane at x
  // 100, y 50 scores -320 and cannot.
  int best = 320 * ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
  int winner = -1;
  for (int i = 0; i < paneCount_; ++i) {
    const WindowRecord& pane = panes_[static_cast<std::size_t>(i)];
    if (!qualifies(pane, selectMode_)) continue;
    int sx = 0;
    if (dx != 0) {
      sx = (pane.x - current.x) * dx;
    } else if (pane.x != current.x) {
      sx = -320;
    }
    int score = sx;
    if (dy != 0) {
      score = sx + (pane.y - current.y) * dy;
    } else if (pane.y != current.y) {
      score = -320;
    }
    // The score is cut to 16 bits before it is compared.
    score = static_cast<std::int16_t>(score);
    if (score >= 1 && score < best) {
      best = score;
      winner = i;
    }
  }
  if (winner < 0 || winner == selected_) return false;
  selected_ = static_cast<std::int16_t>(winner);
  return true;
}

void GroupManager::selectionCallback(std::uint32_t code) {
  const bool ends = code == WindowEvent::EntReleased || code == WindowEvent::ExitReleased ||
                    code == WindowEvent::PagesReleased;
  // In customize mode ENT stores the chosen pane and opens the dialog for it. EXIT or PAGES
  // restore the saved selection and set the current layout again. Arrows do nothing further.
  if (selectMode_ == SelectToCustomize) {
    if (code == WindowEvent::EntReleased) {
      leaveSelection();
      storeSelection();
      openWindow(kCustomizeDialog);
    } else if (code == WindowEvent::ExitReleased || code == WindowEvent::PagesReleased) {
      leaveSelection();
      selected_ = rememberedSelection_;
      storeSelection();
      setLayout(modeId_, pageId_);
    }
    return;
  }
  // leaveSelection runs before storeSelection, so the blink timer is gone before the choice is
  // kept.
  if (ends) {
    leaveSelection();
    storeSelection();
  } else {
    rebuildPageMenu();
  }
}

void GroupManager::leaveSelection() {
  selectMode_ = SelectNone;
  cancelTimer(BlinkTimer);
  requestRedraw(0);
}

void GroupManager::nextPane() {
  if (paneCount_ == 0) {
    playRefusal();
    return;
  }
  // With no selection the search starts from the last index, so its first candidate is pane 0.
  const int from = selected_ >= 0 ? selected_ : paneCount_ - 1;
  int next = from;
  // The search wraps at most once round the panes. Example: with 3 panes and pane 1 selected, it
  // tries 2, then 0, then 1.
  for (int step = 1; step <= paneCount_; ++step) {
    const int candidate = (from + step) % paneCount_;
    if (panes_[static_cast<std::size_t>(candidate)].selectable) {
      next = candidate;
      break;
    }
  }
  // The press is refused when no other pane is selectable, which covers both no selectable pane at
  // all and only the current one.
  if (next == selected_ || !panes_[static_cast<std::size_t>(next)].selectable) {
    playRefusal();
    return;
  }
  selected_ = static_cast<std::int16_t>(next);
  rebuildPageMenu();
  storeSelection();
  requestRedraw(0);
}

void GroupManager::rebuildPageMenu() {
  // Without a menu server there is no page menu to build.
  if (wiring_.menus == nullptr || !menuClient_) return;
  // The extra items are cleared, the selected pane receives MenuOpening so it can add its own, and
  // Customize is added once if any pane is customizable.
  wiring_.menus->clearExtraItems();
  if (selected_ >= 0 && selected_ < paneCount_) {
    deliver(WindowEvent::MenuOpening, &panes_[static_cast<std::size_t>(selected_)]);
  }
  for (int i = 0; i < paneCount_; ++i) {
    if (panes_[static_cast<std::size_t>(i)].customizable) {
      wiring_.menus->addExtraItem(kCustomizeItem, kCustomizeTag);
      break;
    }
  }
}

}  // namespace r50

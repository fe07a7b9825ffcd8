// The keys of a form: focus navigation with the arrows, ENT and EXIT handed to the focused
// control, the window's value editing, and the keys a form refuses unless it wants them.
#include "ui/FormWindow.h"
#include "servers/MenuPort.h"
#include "servers/WindowEvent.h"
#include "servers/WindowIds.h"
#include "ui/WindowTable.h"
#include "ui/controls/InputControl.h"

namespace r50 {

void FormWindow::key(std::uint32_t event) {
  const bool pressed = (event & 1u) != 0;
  switch ((event - 1) / 2) {
    case 0: keyUp(pressed); break;
    case 1: keyDown(pressed); break;
    case 2: keyLeft(pressed); break;
    case 3: keyRight(pressed); break;
    case 4: keyEnter(pressed); break;
    case 5: keyExit(pressed); break;
    case 6: keyNone(pressed); break;
    case 7: keyPages(pressed); break;
    case 8: keyMenu(pressed); break;
    case 9: keyWaypoint(pressed); break;
    case 10: keyZoomIn(pressed); break;
    case 11: keyZoomOut(pressed); break;
    case 12: keyZoomPair(pressed); break;
    case 13: keyPower(pressed); break;
    default: break;
  }
  // A release ends the key: its next press may be refused again.
  if (!pressed) keyRefused_ = 0;
}

void FormWindow::keyUp(bool pressed) { arrow(Direction::Up, pressed); }
void FormWindow::keyDown(bool pressed) { arrow(Direction::Down, pressed); }
void FormWindow::keyLeft(bool pressed) { arrow(Direction::Left, pressed); }
void FormWindow::keyRight(bool pressed) { arrow(Direction::Right, pressed); }

void FormWindow::arrow(Direction direction, bool pressed) {
  if (editing_ != 0) {
    InputControl* input = inputControl(focus_);
    if (input == nullptr || input->arrow(direction, pressed)) {
      refuseOnce();
      return;
    }
    keyRefused_ = 0;
    if (pressed) {
      controlChanged(focus_);
      windowChanged();
    }
    return;
  }
  if (!pressed) {
    keyRefused_ = 0;
    return;
  }
  if (navigation_.count() == 0) {
    refuseOnce();
    return;
  }
  const int start = focus_;
  int next = navigation_.next(start, direction);
  if (next < 0) {
    edge(direction);
    return;
  }
  // Slots that cannot take the focus are skipped in the same direction. The walk is bounded by
  // the number of slots, so a table whose chain runs in a circle ends as a refusal.
  for (int steps = 0;; ++steps) {
    if (next == start || next == focus_ || steps >= controlCount_) {
      focus_ = static_cast<std::int16_t>(start);
      refuseOnce();
      return;
    }
    keyRefused_ = 0;
    focus_ = static_cast<std::int16_t>(next);
    if (canTakeFocus(next)) break;
    const int further = navigation_.next(next, direction);
    if (further < 0) {
      // The focus never rests on a slot that cannot hold it.
      focus_ = static_cast<std::int16_t>(start);
      edge(direction);
      return;
    }
    next = further;
  }
  moveFocus(start, next);
}

void FormWindow::moveFocus(int from, int to) {
  if (FocusWidget* old = focusWidget(from)) {
    old->setFocused(false);
    old->leave();
  }
  if (FocusWidget* now = focusWidget(to)) now->setFocused(true);
  focus_ = static_cast<std::int16_t>(to);
  windowChanged();
}

void FormWindow::edge(Direction direction) {
  switch (direction) {
    case Direction::Up: edgeUp(); break;
    case Direction::Down: edgeDown(); break;
    case Direction::Left: edgeLeft(); break;
    case Direction::Right: edgeRight(); break;
  }
}

void FormWindow::edgeLeft() { refuseOnce(); }
void FormWindow::edgeRight() { refuseOnce(); }
void FormWindow::edgeUp() { refuseOnce(); }
void FormWindow::edgeDown() { refuseOnce(); }

void FormWindow::keyEnter(bool pressed) {
  FocusWidget* c = focusWidget(focus_);
  if (navigation_.count() == 0 || c == nullptr || !c->enabled()) {
    if (!pressed) refuseKey();
    return;
  }
  c->keyEnter(pressed, *this, focus_);
  windowChanged();
}

void FormWindow::keyExit(bool pressed) {
  if (pressed) return;
  FocusWidget* c = navigation_.count() > 0 ? focusWidget(focus_) : nullptr;
  if (c != nullptr && c->keyExit(*this)) return;
  closeOrRefuse();
}

void FormWindow::editingSwitched(bool on) {
  editing_ = on ? 1 : 0;
  if (on) return;
  controlChanged(focus_);
  // A popup with one value is done when its editing ends.
  if (singleInput_ != 0) {
    closeOrRefuse();
  } else {
    requestRedraw();
  }
}

void FormWindow::closeOrRefuse() {
  if (identity_.category == WindowCategory::Page) {
    refuseKey();
  } else {
    requestClose();
  }
}

void FormWindow::keyPages(bool pressed) {
  if (pressed) return;
  if (identity_.category == WindowCategory::Page) {
    openWindow(WindowIds::PagesSelector);
  } else {
    refuseKey();
  }
}

void FormWindow::keyMenu(bool pressed) {
  if (pressed) return;
  const bool pagesSelector =
      identity_.category == WindowIds::PagesSelector.category && identity_.id == WindowIds::PagesSelector.id;
  if (identity_.category != WindowCategory::Page && !pagesSelector) {
    refuseKey();
    return;
  }
  if (pagesSelector) closeWindow(WindowIds::PagesSelector);
  if (ports_.menus != nullptr) ports_.menus->openMenu(MenuPort::kPageMenu, owner_);
}

void FormWindow::keyZoomIn(bool pressed) {
  if (pressed) refuseOnce();
}

void FormWindow::keyZoomOut(bool pressed) {
  if (pressed) refuseOnce();
}

void FormWindow::keyZoomPair(bool pressed) {
  if (pressed) refuseKey();
}

void FormWindow::keyNone(bool pressed) {
  if (!pressed) refuseKey();
}

void FormWindow::keyWaypoint(bool pressed) {
  if (!pressed) return;
  if (identity_.category == WindowCategory::Page) {
    openWindow(WindowIds::SonarAlarms);
  } else {
    refuseKey();
  }
}

void FormWindow::keyPower(bool /*pressed*/) {}

}  // namespace r50

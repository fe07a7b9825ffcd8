#include "pages/system/PagesSelector.h"

#include "graphics/DrawingStyle.h"
#include "graphics/HintBox.h"
#include "graphics/TextFlags.h"
#include "graphics/strings/LanguageStrings.h"
#include "servers/MenuPort.h"
#include "servers/PaneElement.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// Pen colours of the four pixels that join the current tab to the page panel.
constexpr ColourId kJoinLight = 1;
constexpr ColourId kJoinDark = 4;

constexpr std::uint32_t kNameFlags = TextAboveDescent;
constexpr std::uint32_t kChosenFlags = TextAboveDescent | TextColourSlot;
constexpr std::uint32_t kChosenInactiveFlags = TextAboveDescent | TextColourSlot | TextColourSecond;

}  // namespace

PagesSelector::PagesSelector(const WindowArgs& args)
    : FormWindow(args, 0, kTop, 0, kExtraHeight, false) {
  // Choosing another page ends the moving of a pane border.
  ports().menus->setPaneResize(false);
  selectStored();
}

SharedHandle<FormWindow> PagesSelector::make(const WindowArgs& args) {
  if (args.ports.store == nullptr || args.ports.modes == nullptr || args.ports.menus == nullptr) return {};
  SharedHandle<PagesSelector> selector = makeShared<PagesSelector>(args);
  if (!selector || !selector->page_) return {};
  return selector;
}

std::int64_t PagesSelector::lastShown(std::uint32_t modeId) const {
  std::int32_t value = -1;
  if (store().groupValue(static_cast<int>(modeId), value) != StorageOk) return -1;
  return value;
}

bool PagesSelector::selectStored() {
  std::int64_t mode = store().currentGroup();
  // A current group that is not a mode: the first mode, with the page last shown in it.
  if (mode < 0 || !catalogue().findMode(static_cast<std::uint32_t>(mode))) {
    const SharedHandle<ModeServer::ModeEntry> first = catalogue().nextMode(nullptr);
    if (!first) return select(-1, -1);
    mode = first->id;
  }
  return select(mode, lastShown(static_cast<std::uint32_t>(mode)));
}

bool PagesSelector::select(std::int64_t modeId, std::int64_t pageId) {
  ModeServer& modes = catalogue();
  mode_ = modeId >= 0 ? modes.findMode(static_cast<std::uint32_t>(modeId)) : SharedHandle<ModeServer::ModeEntry>();
  if (!mode_) mode_ = modes.nextMode(nullptr);
  page_.reset();
  if (!mode_) return false;
  if (pageId >= 0) page_ = modes.findPage(*mode_, static_cast<std::uint32_t>(pageId));
  if (!page_) page_ = modes.nextPage(*mode_, nullptr);
  const int width = modes.selectorWidth();
  place((screenWidth() - width) >> 1, kTop, width, mode_->pageListHeight + kExtraHeight, false);
  return static_cast<bool>(page_);
}

void PagesSelector::activated() {
  serviceCount_ = 0;
  // The catalogue or the stored page may have changed since the window was made.
  if (!selectStored()) requestClose();
  FormWindow::activated();
}

// The arrows step as long as they are held.
void PagesSelector::afterActivate() {
  for (KeyCode key : {KeyUp, KeyDown, KeyLeft, KeyRight}) setKeyRepeat(key, true, kRepeatMs);
}

void PagesSelector::showChoice() {
  if (!mode_ || !page_) return;
  manager().setLayout(static_cast<std::int32_t>(mode_->id), static_cast<std::int32_t>(page_->id));
  requestRedraw();
}

void PagesSelector::stepPage(bool forward, bool pressed) {
  if (!pressed) return;
  if (!mode_ || mode_->pageCount < 2) {
    refuseOnce();
    return;
  }
  ModeServer& modes = catalogue();
  SharedHandle<ModeServer::PageEntry> next = forward ? modes.nextPage(*mode_, page_.get())
                                                     : modes.previousPage(*mode_, page_.get());
  // Past either end the list starts again from the other.
  if (!next) next = forward ? modes.nextPage(*mode_, nullptr) : modes.previousPage(*mode_, nullptr);
  if (!next) {
    refuseOnce();
    return;
  }
  page_ = next;
  showChoice();
}

void PagesSelector::stepMode(bool forward, bool pressed) {
  if (!pressed) return;
  ModeServer& modes = catalogue();
  SharedHandle<ModeServer::ModeEntry> next = mode_;
  // A mode without pages has nothing to show: it is stepped over. The walk ends at the latest
  // back at the mode it started from.
  for (int steps = 0; steps <= modes.modeCount(); ++steps) {
    SharedHandle<ModeServer::ModeEntry> candidate = forward ? modes.nextMode(next.get()) : modes.previousMode(next.get());
    if (!candidate) candidate = forward ? modes.nextMode(nullptr) : modes.previousMode(nullptr);
    next = candidate;
    if (!next || next->pageCount > 0) break;
  }
  if (!next || next->pageCount == 0) {
    refuseOnce();
    return;
  }
  if (!select(next->id, lastShown(next->id))) {
    refuseOnce();
    return;
  }
  showChoice();
}

void PagesSelector::keyUp(bool pressed) {
  restartService(pressed);
  stepPage(false, pressed);
}

void PagesSelector::keyDown(bool pressed) {
  restartService(pressed);
  stepPage(true, pressed);
}

void PagesSelector::keyLeft(bool pressed) {
  restartService(pressed);
  stepMode(false, pressed);
}

void PagesSelector::keyRight(bool pressed) {
  restartService(pressed);
  stepMode(true, pressed);
}

void PagesSelector::keyEnter(bool pressed) {
  restartService(pressed);
  if (!pressed) requestClose();
}

void PagesSelector::keyExit(bool pressed) {
  restartService(pressed);
  if (!pressed) requestClose();
}

void PagesSelector::keyPages(bool pressed) {
  restartService(pressed);
  if (pressed) return;
  paneSwitch_ = layoutHasPanesToSwitch();
  if (!paneSwitch_) {
    refuseKey();
    return;
  }
  requestClose();
  manager().nextPane();
}

void PagesSelector::keyMenu(bool pressed) {
  restartService(pressed);
  FormWindow::keyMenu(pressed);
}

void PagesSelector::keyZoomIn(bool pressed) {
  if (!serviceKey(KeyZoomIn, pressed)) FormWindow::keyZoomIn(pressed);
}

void PagesSelector::keyZoomOut(bool pressed) {
  if (!serviceKey(KeyZoomOut, pressed)) FormWindow::keyZoomOut(pressed);
}

void PagesSelector::keyZoomPair(bool pressed) {
  restartService(pressed);
  FormWindow::keyZoomPair(pressed);
}

void PagesSelector::keyNone(bool pressed) {
  restartService(pressed);
  FormWindow::keyNone(pressed);
}

void PagesSelector::keyWaypoint(bool pressed) {
  restartService(pressed);
  FormWindow::keyWaypoint(pressed);
}

void PagesSelector::keyPower(bool pressed) {
  restartService(pressed);
  FormWindow::keyPower(pressed);
}

void PagesSelector::restartService(bool pressed) {
  if (pressed) serviceCount_ = 0;
}

bool PagesSelector::serviceKey(KeyCode key, bool pressed) {
  bool used = false;
  for (KeyCode k : kServiceKeys) used = used || k == key;
  if (!used) return false;
  if (!pressed) return true;
  // A key that does not continue the sequence starts it again, and may be its first key.
  if (kServiceKeys[static_cast<std::size_t>(serviceCount_)] != key) serviceCount_ = 0;
  if (kServiceKeys[static_cast<std::size_t>(serviceCount_)] == key) ++serviceCount_;
  if (serviceCount_ == static_cast<std::int16_t>(kServiceKeys.size())) {
    serviceCount_ = 0;
    requestClose();
    openWindow(kServiceWindow);
  }
  return true;
}

bool PagesSelector::layoutHasPanesToSwitch() const {
  DataStorage& ds = store();
  const std::int32_t mode = ds.currentGroup();
  std::int32_t page = -1;
  if (mode < 0 || ds.groupValue(mode, page) != StorageOk || page < 0) return false;
  const int count = ds.elementCount(mode, page);
  int selectable = 0;
  for (int i = 0; i < count && selectable < 2; ++i) {
    StorageElement element;
    if (ds.readElement(mode, page, i, element) == StorageOk && PaneElement::decode(element).selectable()) {
      ++selectable;
    }
  }
  return selectable >= 2;
}

void PagesSelector::paint() {
  drawFrame(true);
  if (!canvasHandle() || !mode_ || !page_) return;
  Canvas& c = canvas();
  const Rect& f = frame();
  ModeServer& modes = catalogue();
  c.setClip(f);
  c.setFont(ModeServer::modeFont(language()));

  // The tabs, when there is more than one mode to choose from.
  int tabX = f.x1;
  const bool tabs = modes.modeCount() >= 2;
  if (tabs) {
    int x = f.x1;
    for (SharedHandle<ModeServer::ModeEntry> m = modes.nextMode(nullptr); m; m = modes.nextMode(m.get())) {
      const int w = m->width;
      if (m.get() == mode_.get()) {
        tabX = x;
        c.box(x, f.y1, x + w - 1, f.y1 + kTabHeight - 1, BoxDoubleBevel);
        c.box(x + 7, f.y1 + 7, x + w - 8, f.y1 + 25, active() ? BoxFillAlternate : BoxFillAlternate2);
        c.drawText(x + 9, f.y1 + 9, m->name, active() ? kChosenFlags : kChosenInactiveFlags);
      } else {
        c.box(x, f.y1, x + w - 1, f.y1 + kTabHeight - 1, BoxRaised);
        c.drawText(x + 9, f.y1 + 9, m->name, kNameFlags);
      }
      x += w;
    }
  }

  // The panel of the pages, when the mode has more than one, joined to the current tab (only
  // when there is a tab: without one the joins would be stray dots on the panel's edge).
  c.setFont(ModeServer::kPageFont);
  if (mode_->pageCount >= 2) {
    c.box(f.x1, f.y1 + kPanelTop, f.x2, f.y2, BoxDoubleBevel);
  }
  if (mode_->pageCount >= 2 && tabs) {
    const int w = mode_->width;
    const int row = f.y1 + kPanelTop;
    c.setColour(SlotPen, kJoinLight);
    c.setPixel(tabX + 1, row);
    c.setPixel(tabX + w - 4, row);
    c.setColour(SlotPen, kJoinDark);
    c.setPixel(tabX + 3, row);
    c.setPixel(tabX + w - 2, row);
  }

  // The pages, the current one marked.
  int y = f.y1 + kFirstRow;
  const int x = f.x1 + kRowIndent;
  for (SharedHandle<ModeServer::PageEntry> p = modes.nextPage(*mode_, nullptr); p; p = modes.nextPage(*mode_, p.get())) {
    if (p.get() == page_.get()) {
      c.box(f.x1 + 5, y, f.x2 - 5, y + ModeServer::kPageRowHeight - 1, active() ? BoxFillAlternate : BoxFillAlternate2);
      c.drawText(x, y + 2, p->name, active() ? kChosenFlags : kChosenInactiveFlags);
    } else {
      c.drawText(x, y + 2, p->name, kNameFlags);
    }
    y += ModeServer::kPageRowHeight;
  }

  // Below the selector, how to reach the other panes of the page shown.
  paneSwitch_ = layoutHasPanesToSwitch();
  if (paneSwitch_) {
    drawHintBox(c, strings::kPaneSwitchHint.text(static_cast<int>(language())), Point{kHintX, f.y2 + kHintGap});
  }
}

}  // namespace r50

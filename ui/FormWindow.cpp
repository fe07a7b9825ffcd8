// The window's life: construction, registration, the event entry, activation, the control
// build, event subscription and the requests to the group manager.
#include "ui/FormWindow.h"

#include <cassert>

#include "graphics/GraphicsRegistry.h"
#include "kernel/Result.h"
#include "ui/ControlMaker.h"
#include "servers/WindowEvent.h"
#include "servers/GroupManagerRequests.h"
#include "services/EventsPort.h"
#include "ui/WindowTable.h"
#include "ui/controls/InputControl.h"

namespace r50 {

FormWindow::FormWindow(const WindowIdentity& identity, int x, int y, int w, int h, bool centred, QueueId owner,
                       Mutex* lock, SharedHandle<Canvas> canvas, WindowTable* table, std::uint32_t language,
                       const ScreenPorts& ports)
    : identity_(identity), owner_(owner), language_(language), table_(table), ports_(ports),
      canvas_(std::move(canvas)), lock_(lock) {
  // The screen size is read before place() runs, so a centred window is centred on the real
  // surface; with no Canvas, no surface or a non-zero answer from surfaceSize, the 320 by 320
  // defaults stay.
  if (canvas_ && canvas_->surface()) {
    std::int16_t width = 0, height = 0;
    if (canvas_->registry().surfaceSize(canvas_->surface(), width, height) == 0) {
      screenWidth_ = width;
      screenHeight_ = height;
    }
  }
  place(x, y, w, h, centred);
}

FormWindow::FormWindow(FormWindow& parent, const WindowIdentity& identity, int x, int y, int w, int h, bool centred)
    : FormWindow(identity, x, y, w, h, centred, parent.owner_, parent.lock_, parent.canvas_, parent.table_,
                 parent.language_, parent.ports_) {
  // Set after the delegated constructor, which has no parent; the child still needs announce() to
  // be registered and shown.
  parent_.assign(&parent);
}

FormWindow::FormWindow(const WindowArgs& args, int x, int y, int w, int h, bool centred)
    : FormWindow(args.identity, x, y, w, h, centred, args.owner, args.lock, args.canvas, args.table, args.language,
                 args.ports) {}

FormWindow::FormWindow(const WindowArgs& args)
    : FormWindow(args, args.place.x, args.place.y, args.place.width, args.place.height, false) {}

FormWindow::~FormWindow() { unsubscribe(); }

void FormWindow::place(int x, int y, int w, int h, bool centred) {
  centred_ = centred;
  if (centred) {
    // Centring ignores x and y: on a 320-wide screen a 200-wide window gets x = 60, and its frame
    // runs from 60 to 259, the right edge being x + w - 1.
    x = (screenWidth_ - w) / 2;
    y = (screenHeight_ - h) / 2;
  }
  width_ = static_cast<std::int16_t>(w);
  height_ = static_cast<std::int16_t>(h);
  frame_ = Rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + w - 1),
                static_cast<std::int16_t>(y + h - 1)};
  // Only a window exactly the screen's size counts as full screen; announce and coversScreen pass
  // this on.
  fullScreen_ = w == screenWidth_ && h == screenHeight_;
}

bool FormWindow::announce(const SharedHandle<FormWindow>& child) {
  // Registration comes first: a null child, one without a table or one the table refuses sends
  // nothing to the group manager.
  if (!child || child->table_ == nullptr || !child->table_->registerWindow(*child)) return false;
  GroupManagerClient(child->owner_, child->owner_)
      .windowOpened(child->identity_, SharedHandle<ManagedWindow>(child), child->fullScreen_ != 0);
  return true;
}

// ---- Entries ----

void FormWindow::dispatch(std::uint32_t event) {
  // Numbers past the last known event are dropped before the lock is taken; the lock is then held
  // through the subclass's handler.
  if (event >= WindowEvent::Count) return;
  if (lock_ != nullptr) lock_->lock();
  handleEvent(event);
  if (lock_ != nullptr) lock_->unlock();
}

void FormWindow::handleEvent(std::uint32_t event) {
  // The tests run in order: Activate first, then every number up to PowerReleased is a key and the
  // rest up to PaintSelectingBlinkOn a paint state; a number matching none is ignored.
  if (event == WindowEvent::Activate) {
    activate();
  } else if (event <= WindowEvent::PowerReleased) {
    key(event);
  } else if (event <= WindowEvent::PaintSelectingBlinkOn) {
    paintState(event);
  } else if (event == WindowEvent::Suspend) {
    suspended_ = 1;
  } else if (event == WindowEvent::MenuOpening) {
    addMenuItems();
  } else if (event == WindowEvent::Refresh) {
    refresh();
  }
}

bool FormWindow::wantsEvent(std::uint32_t event) const {
  // Only the first tickInterest_ entries count, so entries left from a longer earlier list never
  // match.
  for (int i = 0; i < tickInterest_; ++i) {
    if (events_[static_cast<std::size_t>(i)] == event) return true;
  }
  return false;
}

void FormWindow::notify(std::uint32_t event) {
  if (lock_ != nullptr) lock_->lock();
  // tickActive_ is set by activate and cleared by deactivate, so an event arriving after
  // deactivation does not reach tick.
  if (tickActive_ != 0) tick(event);
  if (lock_ != nullptr) lock_->unlock();
}

void FormWindow::reportResult(std::uint32_t value) {
  if (lock_ != nullptr) lock_->lock();
  childResult(value);
  if (lock_ != nullptr) lock_->unlock();
}

void FormWindow::close() {
  if (lock_ != nullptr) lock_->lock();
  requestClose();
  if (lock_ != nullptr) lock_->unlock();
}

void FormWindow::setEvents(std::span<const std::uint32_t> events) {
  // The count restarts so a new list replaces the old one; past kMaxEvents the rest is dropped, so
  // a list of 10 keeps its first 8.
  tickInterest_ = 0;
  for (const std::uint32_t event : events) {
    if (tickInterest_ == kMaxEvents) break;
    events_[static_cast<std::size_t>(tickInterest_++)] = event;
  }
}

// ---- Activation ----

void FormWindow::activate() {
  suspended_ = 0;
  // Activated again, the window builds new controls, none of which is editing yet.
  editing_ = 0;
  // The subclass fills its slots before the focus is set and the focusable slots are counted,
  // since both read the slots.
  createControls();
  afterCreate();
  if (controlCount_ > 0 && focus_ >= 0 && focus_ < controlCount_) {
    if (FocusWidget* focused = focusWidget(focus_)) focused->setFocused(true);
  }
  int focusable = 0;
  // Counting stops at two because only whether exactly one slot can take focus matters; if that
  // focused slot is an input, it starts editing at once.
  for (int slot = 0; slot < controlCount_ && focusable < 2; ++slot) {
    if (focusWidget(slot) != nullptr) ++focusable;
  }
  singleInput_ = focusable == 1;
  if (singleInput_ != 0 && focus_ >= 0) {
    if (InputControl* input = inputControl(focus_)) {
      editing_ = 1;
      input->setEditing(true);
    }
  }
  afterActivate();
  // A window with no event list never subscribes, so its tick never runs.
  if (tickInterest_ > 0) {
    subscribe();
    tickActive_ = 1;
  }
  activated();
}

void FormWindow::subscribe() {
  // Guarded so a second activation does not subscribe twice and a window without an events port
  // goes without events.
  if (subscribed_ != 0 || ports_.events == nullptr) return;
  ports_.events->subscribe(*this);
  subscribed_ = 1;
}

void FormWindow::unsubscribe() {
  if (subscribed_ == 0) return;
  subscribed_ = 0;
  ports_.events->unsubscribe(*this);
}

void FormWindow::deactivate() {
  if (lock_ != nullptr) lock_->lock();
  // The window keeps its wish for events: activated again, it subscribes again.
  unsubscribe();
  // Cleared under the lock, so a notify waiting for it finds the window inactive and skips tick.
  tickActive_ = 0;
  deactivated();
  if (lock_ != nullptr) lock_->unlock();
}

// ---- Controls ----

void FormWindow::setControls(SharedHandle<Widget>* slots, NavigationEntry* navigation, int count) {
  controls_ = slots;
  controlCount_ = static_cast<std::int16_t>(count);
  // Without navigation entries the table is empty: arrows are then refused, ENT is refused on
  // release and afterActivate sets no key repeat.
  navigation_ = navigation != nullptr ? NavigationTable(navigation, controlCount_) : NavigationTable();
}

void FormWindow::setNavigation(int slot, int up, int down, int left, int right) {
  navigation_.set(slot, up, down, left, right);
}

Widget* FormWindow::control(int slot) const {
  if (controls_ == nullptr || slot < 0 || slot >= controlCount_) return nullptr;
  return controls_[slot].get();
}

FocusWidget* FormWindow::focusWidget(int slot) const {
  Widget* c = control(slot);
  return c != nullptr && c->isFocusWidget() ? static_cast<FocusWidget*>(c) : nullptr;
}

InputControl* FormWindow::inputControl(int slot) const {
  Widget* c = control(slot);
  return c != nullptr && c->isInput() ? static_cast<InputControl*>(c) : nullptr;
}

bool FormWindow::canTakeFocus(int slot) const {
  const FocusWidget* c = focusWidget(slot);
  return c != nullptr && c->visible();
}

void FormWindow::placeControl(int slot, SharedHandle<Widget> control) {
  if (controls_ == nullptr || slot < 0 || slot >= controlCount_) return;
  controls_[slot] = std::move(control);
}

std::uint32_t FormWindow::buildControls(FormLayout records) {
  // The whole layout is checked before any control is made; without asserts the build goes on and
  // fills every record it can.
  created_ = 1;
  focus_ = 0;
  layoutFault_ = firstKindWithoutMaker(records);
  // A layout that names a kind without a maker is a fault of the program, found here at once.
  assert(!layoutFault_.found() && "a layout names a control kind that has no maker");
  const int language = static_cast<int>(language_);
  for (const FormLayoutRecord& record : records) {
    if (record.kind == ControlKind::Title) {
      // A title record fills no slot; a null label gives an empty title.
      title_ = record.label != nullptr ? record.label->text(language) : String();
      verticalTitle_ = record.extra != 0;
      continue;
    }
    // A record outside the slots given by setControls is skipped whole, its navigation included.
    if (record.slot < 0 || record.slot >= controlCount_) continue;
    // Controls live in window coordinates; the Canvas is the whole screen.
    const Rect rect{static_cast<std::int16_t>(frame_.x1 + record.x), static_cast<std::int16_t>(frame_.y1 + record.y),
                    static_cast<std::int16_t>(frame_.x1 + record.x + record.w - 1),
                    static_cast<std::int16_t>(frame_.y1 + record.y + record.h - 1)};
    SharedHandle<Widget> made = makeControl(record.kind, canvas_, rect, record.extra);
    // Navigation is set even when no control is made, and a failed make stores an empty handle,
    // releasing any control already in the slot.
    navigation_.set(record.slot, record.up, record.down, record.left, record.right);
    if (made) {
      made->setFont(record.font);
      if (record.label != nullptr) made->setText(record.label->text(language));
      // Help goes only to controls that can take focus.
      if (record.help != nullptr && made->isFocusWidget()) {
        static_cast<FocusWidget*>(made.get())->setHelp(record.help->text(language));
      }
    }
    controls_[record.slot] = std::move(made);
  }
  // Non-zero only when the layout named a kind without a maker; a heap failure leaves a slot empty
  // but still returns ResultOk.
  return layoutFault_.found() ? kKindWithoutMaker : ResultOk;
}

// ---- Requests ----

GroupManagerClient FormWindow::manager() const { return GroupManagerClient(owner_, owner_); }

void FormWindow::requestRedraw() { manager().requestRedraw(RedrawNow); }

void FormWindow::refuseKey() { manager().refuseKey(); }

void FormWindow::refuseOnce() {
  // keyRefused_ is cleared when a key is released or an arrow moves on, so the repeated presses of
  // a held key are refused only once.
  if (keyRefused_ != 0) return;
  refuseKey();
  keyRefused_ = 1;
}

void FormWindow::windowChanged() { manager().windowChanged(this, 0); }

void FormWindow::openWindow(const WindowIdentity& identity) { manager().openWindow(identity); }

void FormWindow::closeWindow(const WindowIdentity& identity) { manager().closeWindow(identity); }

void FormWindow::setKeyRepeat(std::uint32_t key, bool enabled, std::uint32_t interval) {
  manager().setKeyRepeat(identity_, key, enabled, interval);
}

// ---- Base behaviour of the slots that are not keys or paint ----

void FormWindow::requestClose() {
  // Once a close has been asked for, later calls send nothing more.
  if (closeRequested_ != 0) return;
  closeWindow(identity_);
  closeRequested_ = 1;
}

void FormWindow::childResult(std::uint32_t /*value*/) {}
void FormWindow::addMenuItems() {}
void FormWindow::refresh() {}

void FormWindow::afterActivate() {
  // Only windows with navigation ask the manager to repeat key numbers 0 to 3, every 200 units, on
  // each activation.
  if (navigation_.count() == 0) return;
  for (std::uint32_t key = 0; key < 4; ++key) setKeyRepeat(key, true, 200);
}

void FormWindow::controlChanged(int /*slot*/) {}
void FormWindow::controlCommitted(int /*slot*/) {}
void FormWindow::controlAction(int /*slot*/) {}
void FormWindow::createControls() {}
void FormWindow::afterCreate() {}
// The base refresh does nothing, so a subclass that overrides only refresh gets it run at the end
// of every activation.
void FormWindow::activated() { refresh(); }
void FormWindow::deactivated() {}
void FormWindow::tick(std::uint32_t /*argument*/) {}

}  // namespace r50

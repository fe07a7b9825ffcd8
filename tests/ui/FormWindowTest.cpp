// The form's rules as tables of keys against the requests the group manager receives and where
// the focus ends: navigation with skipping and edges, ENT on each kind of control, EXIT, the
// keys a form refuses, single-input popups, paint states, ticks and the factory.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "storage/DataStorage.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/FormWindow.h"
#include "servers/WindowEvent.h"
#include "ui/WindowFactory.h"
#include "unit/WindowClasses.h"
#include "ui/WindowTable.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/InputControl.h"
#include "ui/controls/Label.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"

namespace r50::test {
namespace {

using namespace WindowEvent;
using K = ControlKind;

constexpr LocalizedText kOk{{"OK"}};
constexpr LocalizedText kBox{{"Box"}};
constexpr LocalizedText kText{{"Text"}};
constexpr LocalizedText kTitle{{"Keys"}};

// Slots: 0 and 2 buttons, 1 a check box, 3, 7 and 8 labels (never focused), 4 and 5 a radio
// group, 6 empty. 2 points right at itself; 5 down runs into the empty slot and ends; 7 and 8
// send Left round in a circle.
constexpr FormLayoutRecord kKeyForm[] = {
    {K::Title, 0, -1, -1, -1, -1, 0, 11, 0, 0, 0, 0, &kTitle, nullptr},
    {K::PushButton, 0, -1, 1, -1, 2, 0, 11, 10, 20, 60, 20, &kOk, nullptr},
    {K::CheckBox, 1, 0, 3, -1, -1, 0, 11, 10, 50, 100, 16, &kBox, nullptr},
    {K::PushButton, 2, -1, -1, 0, 2, 0, 11, 80, 20, 60, 20, &kOk, nullptr},
    {K::Label, 3, 1, 4, -1, -1, 0, 11, 10, 70, 100, 14, &kText, nullptr},
    {K::RadioButton, 4, 3, 5, 7, -1, 0, 11, 10, 90, 100, 16, &kBox, nullptr},
    {K::RadioButton, 5, 4, 6, -1, -1, 0, 11, 10, 110, 100, 16, &kBox, nullptr},
    {K::Label, 7, -1, -1, 8, -1, 0, 11, 10, 130, 100, 14, &kText, nullptr},
    {K::Label, 8, -1, -1, 7, -1, 0, 11, 10, 150, 100, 14, &kText, nullptr},
};

// What the form's own operations were called with.
struct Calls {
  // Each hook call in order, as "changed N", "committed N" or "action N".
  std::vector<std::string> log;
};

// Builds kKeyForm into nine slots and logs each control hook with its slot, so the tests can
// compare the order of hook calls against the keys sent.
class KeyForm : public FormWindow {
 public:
  // The category picks page (0) or dialog (1) behaviour in the cases below. With 200 x 180 the
  // frame comes out as {60, 70, 259, 249}: (320 - 200) / 2 = 60, (320 - 180) / 2 = 70, and the far
  // edges are inclusive, 60 + 200 - 1 = 259.
  KeyForm(std::uint32_t category, QueueId owner, Mutex* lock, WindowTable* table, Calls& calls,
          const ScreenPorts& ports = {})
      : FormWindow(WindowIdentity{category, 8, 77}, 0, 0, 200, 180, true, owner, lock, {}, table, 0, ports),
        calls_(calls) {}
  // setControls must come before buildControls; the count of 9 covers every slot kKeyForm names, 0
  // to 8.
  void createControls() override {
    setControls(slots_.data(), navigation_.data(), 9);
    buildControls(kKeyForm);
  }
  void controlChanged(int slot) override { calls_.log.push_back("changed " + std::to_string(slot)); }
  void controlCommitted(int slot) override { calls_.log.push_back("committed " + std::to_string(slot)); }
  void controlAction(int slot) override { calls_.log.push_back("action " + std::to_string(slot)); }

 private:
  // Held by reference, so the Calls object must outlive the form.
  Calls& calls_;
  std::array<SharedHandle<Widget>, 9> slots_;
  std::array<NavigationEntry, 9> navigation_;
};

struct Fixture {
  // Activation sends requests of its own (the Repeat requests checked in
  // ActivationMarksTheFocusAndAsksForArrowRepeat); taking the log right after leaves each case
  // with only the requests its own keys cause.
  explicit Fixture(std::uint32_t category = 1)
      : form(makeShared<KeyForm>(category, log.id(), &lock, &table, calls, services.ports())) {
    form->dispatch(Activate);
    log.take();
  }
  void keys(std::initializer_list<std::uint32_t> events) {
    for (std::uint32_t e : events) form->dispatch(e);
  }
  RequestLog log;
  Mutex lock;
  WindowTable table{dataStorage(), graphicsRegistry(), false};
  FakeServers services;
  Calls calls;
  // Declared last so it is built after, and destroyed before, the log, lock, table, servers and
  // calls its constructor is given.
  SharedHandle<KeyForm> form;
};

// focus is the slot expected to hold the focus after all events; requests is the group manager's
// log, compared in order.
struct KeyCase {
  const char* name;
  std::uint32_t category;
  std::vector<std::uint32_t> events;
  int focus;
  std::vector<std::string> requests;
};

// Traces: Down from 0 reaches 1, and Down from 1 names the label in 3, which is passed through to
// 4, one Changed per move. A refusal comes once per press-and-hold: further presses of a held
// arrow add nothing until its release. A held Down keeps moving while it can (0, 1, 4, 5) and
// refuses only at the empty slot 6. Left from 4 enters 7 and 8, which point at each other, so it
// is refused and the focus stays on 4.
TEST(FormWindowKeysTest, KeysAgainstRequestsAndFocus) {
  const KeyCase cases[] = {
      {"down moves the focus", 1, {DownPressed, DownReleased}, 1, {"Changed"}},
      {"a label is skipped in the same direction", 1, {DownPressed, DownPressed}, 4, {"Changed", "Changed"}},
      {"a neighbour that is the slot itself is refused once while held", 1,
       {RightPressed, RightReleased, RightPressed, RightPressed, RightPressed, RightReleased},
       2, {"Changed", "Refuse"}},
      {"the refusal comes again after a release", 1,
       {RightPressed, RightPressed, RightReleased, RightPressed}, 2, {"Changed", "Refuse", "Refuse"}},
      {"no neighbour: the edge refuses once", 1, {UpPressed, UpPressed, UpPressed}, 0, {"Refuse"}},
      {"a chain into an empty slot ends at the edge, the focus stays", 1,
       {DownPressed, DownPressed, DownPressed, DownReleased, DownPressed}, 5,
       {"Changed", "Changed", "Changed", "Refuse"}},
      {"a circle of slots that cannot hold the focus is refused", 1,
       {DownPressed, DownPressed, DownReleased, LeftPressed}, 4, {"Changed", "Changed", "Refuse"}},
      {"ENT on a check box", 1, {DownPressed, EntPressed, EntReleased}, 1, {"Changed", "Changed", "Changed"}},
      {"ENT on a button", 1, {EntPressed, EntReleased}, 0, {"Changed", "Changed"}},
      {"a button left while ENT holds it", 1, {EntPressed, RightPressed, EntReleased}, 2,
       {"Changed", "Changed", "Changed"}},
      {"EXIT closes a dialog once however often", 1, {ExitPressed, ExitReleased, ExitPressed, ExitReleased}, 0,
       {"Close 1.8.77"}},
      {"EXIT on a page is refused", 0, {ExitPressed, ExitReleased}, 0, {"Refuse"}},
      {"PAGES on a page opens the pages selector", 0, {PagesPressed, PagesReleased}, 0, {"Open 1.8.1"}},
      {"PAGES on a dialog is refused", 1, {PagesPressed, PagesReleased}, 0, {"Refuse"}},
      {"WPT on a page opens the sonar alarms", 0, {WptPressed, WptReleased}, 0, {"Open 1.8.1010"}},
      {"WPT on a dialog is refused", 1, {WptPressed, WptReleased}, 0, {"Refuse"}},
      {"ZIN held is refused once", 1, {ZoomInPressed, ZoomInPressed, ZoomInPressed, ZoomInReleased}, 0, {"Refuse"}},
      {"ZOUT held is refused once", 0, {ZoomOutPressed, ZoomOutPressed, ZoomOutReleased}, 0, {"Refuse"}},
      {"the zoom pair is refused every time", 1, {ZoomChordPressed, ZoomChordPressed, ZoomChordReleased}, 0,
       {"Refuse", "Refuse"}},
      {"the key that does not exist is refused on release", 1, {NoKeyPressed, NoKeyReleased}, 0, {"Refuse"}},
      {"MENU on a dialog is refused", 1, {MenuPressed, MenuReleased}, 0, {"Refuse"}},
      {"PWR does nothing", 1, {PowerPressed, PowerReleased}, 0, {}},
      {"events of 40 and above are ignored", 1, {40, 41, 1000}, 0, {}},
  };
  // A fresh Fixture for each case, so held keys, focus and refusal state never carry from one case
  // into the next.
  for (const KeyCase& c : cases) {
    Fixture f(c.category);
    for (std::uint32_t e : c.events) f.form->dispatch(e);
    EXPECT_EQ(f.form->focus(), c.focus) << c.name;
    // Requests name windows by their three identity numbers joined by dots, so EXIT on this dialog
    // closes 1.8.77, the form's own identity.
    EXPECT_EQ(f.log.take(), c.requests) << c.name;
  }
}

// Built without the fixture, so the log still holds what activation sends: four Repeat requests
// numbered 0 to 3, each with 1 and 200.
TEST(FormWindowKeysTest, ActivationMarksTheFocusAndAsksForArrowRepeat) {
  RequestLog log;
  Mutex lock;
  WindowTable table(dataStorage(), graphicsRegistry(), false);
  Calls calls;
  auto form = makeShared<KeyForm>(1, log.id(), &lock, &table, calls);
  form->dispatch(Activate);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"Repeat 0 1 200", "Repeat 1 1 200", "Repeat 2 1 200",
                                                  "Repeat 3 1 200"}));
  EXPECT_TRUE(form->created());
  EXPECT_FALSE(form->singleInput());
  EXPECT_EQ(form->title(), String("Keys"));
  auto* button = static_cast<PushButton*>(form->control(0));
  EXPECT_TRUE(button->focused());
  // No record of kKeyForm names slot 6, so it stays null although slot 5 points down at it.
  EXPECT_EQ(form->control(6), nullptr);
  // Centred on the 320 x 320 screen.
  EXPECT_EQ(form->frame(), (Rect{60, 70, 259, 249}));
}

// Trace: ENT on the button commits 0. Pressing ENT, moving Right to 2, releasing there and moving
// back calls nothing. ENT on the check box checks it and reports changed 1. Down twice goes from 1
// past the label 3 to 4, then to 5; ENT there checks 5 and clears 4, reporting the cleared slot
// before the chosen one.
TEST(FormWindowKeysTest, ControlOperationsCalledByEnt) {
  Fixture f;
  f.keys({EntPressed, EntReleased});  // the button commits
  f.keys({EntPressed, RightPressed, EntReleased, LeftPressed});  // left without a commit
  f.keys({DownPressed, EntPressed, EntReleased});  // the check box
  EXPECT_TRUE(static_cast<CheckBox*>(f.form->control(1))->checked());
  f.keys({DownPressed, DownPressed, EntPressed, EntReleased});  // radio 5 of the group 4, 5
  EXPECT_EQ(f.calls.log, (std::vector<std::string>{"committed 0", "changed 1", "changed 4", "changed 5"}));
  EXPECT_FALSE(static_cast<RadioButton*>(f.form->control(4))->checked());
  EXPECT_TRUE(static_cast<RadioButton*>(f.form->control(5))->checked());
  // The button must not stay pressed after the focus left it in the middle of a press.
  EXPECT_FALSE(static_cast<PushButton*>(f.form->control(0))->pressed());
}

// Two presses and a release give exactly one Refuse, at the release, and the disabled button gets
// no hook call.
TEST(FormWindowKeysTest, DisabledControlRefusesEntOnRelease) {
  Fixture f;
  f.form->control(0)->setEnabled(false);
  f.keys({EntPressed, EntPressed, EntReleased});
  EXPECT_EQ(f.log.take(), (std::vector<std::string>{"Refuse"}));
  EXPECT_TRUE(f.calls.log.empty());
}

// With slot 1 hidden, Down from 0 passes through it along its own Down neighbour to 3, a label,
// and on to 4.
TEST(FormWindowKeysTest, InvisibleControlIsSkipped) {
  Fixture f;
  f.form->control(1)->setVisible(false);
  f.keys({DownPressed});
  EXPECT_EQ(f.form->focus(), 4);
}

// On a page, MENU sends nothing to the group manager; it reaches the screen services as "menu 0"
// instead.
TEST(FormWindowKeysTest, MenuOnAPageAndOnThePagesSelector) {
  Fixture page(0);
  page.keys({MenuPressed, MenuReleased});
  EXPECT_TRUE(page.log.take().empty());
  EXPECT_EQ(page.services.log, (std::vector<std::string>{"menu 0"}));

  RequestLog log;
  Mutex lock;
  WindowTable table(dataStorage(), graphicsRegistry(), false);
  FakeServers services;
  // A bare form with the identity 1.8.1, the one PAGES opens; a MENU release on it closes it and
  // still reports "menu 0".
  FormWindow selector(WindowIdentity{1, 8, 1}, 0, 0, 320, 320, false, log.id(), &lock, {}, &table, 0,
                      services.ports());
  selector.dispatch(MenuReleased);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"Close 1.8.1"}));
  EXPECT_EQ(services.log, (std::vector<std::string>{"menu 0"}));
}

// ---- A popup with one value ----

// An input control that counts: Up and Down change its value while editing.
class Counter final : public InputControl {
 public:
  Counter(SharedHandle<Canvas> canvas, const Rect& rect) : InputControl(std::move(canvas), rect) {}
  void draw(bool) override {}
  // Each press moves the value by one; releases leave it as it is.
  bool arrowUp(bool pressed) override {
    if (pressed) ++value;
    return false;
  }
  bool arrowDown(bool pressed) override {
    if (pressed) --value;
    return false;
  }
  int value = 0;
};

class Popup final : public FormWindow {
 public:
  // A 100 x 60 form with a label and one input control; the test checks that such a form counts as
  // single-input and is already editing right after activation.
  Popup(std::uint32_t category, QueueId owner, Mutex* lock, WindowTable* table, Calls& calls)
      : FormWindow(WindowIdentity{category, 8, 12}, 0, 0, 100, 60, true, owner, lock, {}, table, 0), calls_(calls) {}
  void createControls() override {
    setControls(slots_.data(), navigation_.data(), 2);
    // Controls placed directly instead of from a layout table, into the two slots setControls has
    // just given.
    placeControl(0, SharedHandle<Widget>(new Label(canvasHandle(), Rect{0, 0, 50, 10})));
    placeControl(1, SharedHandle<Widget>(new Counter(canvasHandle(), Rect{0, 20, 50, 40})));
    // The focus starts on the counter in slot 1.
    setFocus(1);
  }
  void controlChanged(int slot) override { calls_.log.push_back("changed " + std::to_string(slot)); }
  // Valid only after createControls has run; the cast relies on slot 1 holding the Counter.
  Counter& counter() const { return *static_cast<Counter*>(control(1)); }

 private:
  Calls& calls_;
  std::array<SharedHandle<Widget>, 2> slots_;
  std::array<NavigationEntry, 2> navigation_;
};

// editingAfter is the form's editing flag after the events; requests and calls are compared as
// whole ordered lists.
struct PopupCase {
  const char* name;
  std::uint32_t category;
  std::vector<std::uint32_t> events;
  std::vector<std::string> requests;
  std::vector<std::string> calls;
  bool editingAfter;
};

// Traces: on a dialog, ENT ends editing and closes 1.8.12, the popup's own identity, with one more
// Changed after the Close; EXIT closes with no Changed. On a page (category 0) ENT is refused
// instead of closing, yet editing still ends. changed 1 appears once for the Up and once for the
// end of editing, wherever these happen.
TEST(FormWindowKeysTest, SingleInputPopupOpensEditingAndClosesOnEnd) {
  const PopupCase cases[] = {
      {"Up changes the value at once", 1, {UpPressed, UpReleased}, {"Changed"}, {"changed 1"}, true},
      {"ENT ends editing and closes", 1, {UpPressed, EntPressed, EntReleased},
       {"Changed", "Changed", "Close 1.8.12", "Changed"}, {"changed 1", "changed 1"}, false},
      {"EXIT ends editing and closes", 1, {ExitPressed, ExitReleased}, {"Close 1.8.12"}, {"changed 1"}, false},
      {"on a page ENT is refused instead", 0, {EntPressed, EntReleased}, {"Changed", "Refuse", "Changed"},
       {"changed 1"}, false},
  };
  for (const PopupCase& c : cases) {
    RequestLog log;
    Mutex lock;
    WindowTable table(dataStorage(), graphicsRegistry(), false);
    Calls calls;
    auto popup = makeShared<Popup>(c.category, log.id(), &lock, &table, calls);
    popup->dispatch(Activate);
    EXPECT_TRUE(popup->singleInput()) << c.name;
    EXPECT_TRUE(popup->editing()) << c.name;
    EXPECT_TRUE(popup->counter().editing()) << c.name;
    // Drops the activation requests so each case compares only its own.
    log.take();
    for (std::uint32_t e : c.events) popup->dispatch(e);
    EXPECT_EQ(log.take(), c.requests) << c.name;
    EXPECT_EQ(calls.log, c.calls) << c.name;
    EXPECT_EQ(popup->editing(), c.editingAfter) << c.name;
    // Activated again (uncovered), the popup is editing its new control.
    popup->dispatch(Activate);
    EXPECT_TRUE(popup->editing() && popup->counter().editing()) << c.name;
  }
}

// A form with a button and a counter: editing among other controls.
class EditForm final : public FormWindow {
 public:
  // A button in slot 0 and an input control in slot 1, linked by hand: setNavigation takes the
  // slot and then its four neighbours, so 0 points down to 1 and 1 up to 0.
  EditForm(QueueId owner, Mutex* lock, WindowTable* table, Calls& calls, bool actOnEnter)
      : FormWindow(WindowIdentity{1, 8, 40}, 0, 0, 320, 320, false, owner, lock, {}, table, 0),
        calls_(calls), actOnEnter_(actOnEnter) {}
  void createControls() override {
    setControls(slots_.data(), navigation_.data(), 2);
    placeControl(0, SharedHandle<Widget>(new PushButton(canvasHandle(), Rect{0, 0, 50, 20})));
    auto* counter = new ActingCounter(canvasHandle(), Rect{0, 30, 50, 50}, actOnEnter_);
    placeControl(1, SharedHandle<Widget>(counter));
    setNavigation(0, -1, 1, -1, -1);
    setNavigation(1, 0, -1, -1, -1);
  }
  void controlChanged(int slot) override { calls_.log.push_back("changed " + std::to_string(slot)); }
  void controlAction(int slot) override { calls_.log.push_back("action " + std::to_string(slot)); }

 private:
  class ActingCounter final : public InputControl {
   public:
    ActingCounter(SharedHandle<Canvas> canvas, const Rect& rect, bool acts) : InputControl(std::move(canvas), rect) {
      // Sets the base control's actOnEnter_ flag to 1 or 0; with it set, ENT while editing calls
      // controlAction, as the last case below shows.
      actOnEnter_ = acts ? 1 : 0;
    }
    void draw(bool) override {}
    // Up is consumed; the other arrows keep the base behaviour (a press is not consumed).
    bool arrowUp(bool) override { return false; }
  };
  Calls& calls_;
  bool actOnEnter_;
  std::array<SharedHandle<Widget>, 2> slots_;
  std::array<NavigationEntry, 2> navigation_;
};

// A bare ENT release on the focused counter starts editing. While editing, EXIT or ENT ends it
// with "Redraw 0" in place of a Close or a Changed, and only the next EXIT closes 1.8.40. With
// actOnEnter set, the second ENT calls controlAction(1) and editing goes on.
TEST(FormWindowKeysTest, EditingAmongOtherControls) {
  struct EditCase {
    const char* name;
    bool actOnEnter;
    std::vector<std::uint32_t> events;
    std::vector<std::string> requests;
    std::vector<std::string> calls;
    bool editingAfter;
  };
  const EditCase cases[] = {
      {"ENT starts editing, the arrows go to the control", false,
       {DownPressed, DownReleased, EntPressed, EntReleased, UpPressed, UpReleased, DownPressed, DownPressed},
       {"Changed", "Changed", "Changed", "Changed", "Refuse"}, {"changed 1"}, true},
      {"EXIT ends editing and redraws; the next EXIT closes", false,
       {DownPressed, EntReleased, ExitReleased, ExitReleased},
       {"Changed", "Changed", "Redraw 0", "Close 1.8.40"}, {"changed 1"}, false},
      {"ENT ends editing and redraws", false, {DownPressed, EntReleased, EntReleased},
       {"Changed", "Changed", "Redraw 0", "Changed"}, {"changed 1"}, false},
      {"a control that acts on ENT while editing", true, {DownPressed, EntReleased, EntReleased},
       {"Changed", "Changed", "Changed"}, {"action 1"}, true},
  };
  for (const EditCase& c : cases) {
    // SCOPED_TRACE adds the case name to every failing expectation in this iteration, so no <<
    // c.name is needed.
    SCOPED_TRACE(c.name);
    RequestLog log;
    Mutex lock;
    WindowTable table(dataStorage(), graphicsRegistry(), false);
    Calls calls;
    auto form = makeShared<EditForm>(log.id(), &lock, &table, calls, c.actOnEnter);
    form->dispatch(Activate);
    EXPECT_FALSE(form->singleInput());
    EXPECT_FALSE(form->editing());
    log.take();
    for (std::uint32_t e : c.events) form->dispatch(e);
    EXPECT_EQ(log.take(), c.requests);
    EXPECT_EQ(calls.log, c.calls);
    EXPECT_EQ(form->editing(), c.editingAfter);
  }
}

// ---- Paint states ----

class PaintProbe final : public FormWindow {
 public:
  PaintProbe() : FormWindow(WindowIdentity{1, 8, 3}, 0, 0, 320, 320, false, QueueId::none(), nullptr, {}, nullptr, 0) {}
  // Records transient() during the call, because the table checks it while painting and again once
  // paint has returned.
  void paint() override { transientWhilePainting = transient(); ++paints; }
  bool transientWhilePainting = false;
  int paints = 0;
};

// Each row starts from Suspend, so every paint event must clear the suspension as well as set its
// flags. In two rows transient must read true inside paint and false after it.
TEST(FormWindowPaintTest, PaintStatesSetTheFlags) {
  struct Row {
    std::uint32_t event;
    bool active, lit, help, alternate, highlight, transientDuring;
  };
  const Row rows[] = {
      {29, false, false, false, false, false, false}, {30, true, true, false, false, false, false},
      {31, true, true, false, false, false, true},    {32, false, true, false, false, false, false},
      {33, true, true, true, false, false, false},    {34, true, true, true, false, false, true},
      {35, true, true, false, true, true, false},     {36, true, true, false, true, false, false},
  };
  PaintProbe probe;
  for (const Row& r : rows) {
    probe.dispatch(Suspend);
    EXPECT_TRUE(probe.suspended());
    probe.dispatch(r.event);
    EXPECT_FALSE(probe.suspended()) << r.event;
    EXPECT_EQ(probe.active(), r.active) << r.event;
    EXPECT_EQ(probe.lit(), r.lit) << r.event;
    EXPECT_EQ(probe.showingHelp(), r.help) << r.event;
    EXPECT_EQ(probe.titleAlternate(), r.alternate) << r.event;
    EXPECT_EQ(probe.titleHighlight(), r.highlight) << r.event;
    EXPECT_EQ(probe.transientWhilePainting, r.transientDuring) << r.event;
    EXPECT_FALSE(probe.transient()) << r.event;
  }
  // 37 to 39 do not paint.
  const int paints = probe.paints;
  probe.dispatch(Suspend);
  // After a Suspend, neither MenuOpening nor Refresh may call paint.
  probe.dispatch(MenuOpening);
  probe.dispatch(Refresh);
  EXPECT_EQ(probe.paints, paints);
}

// ---- Ticks ----

class Ticker final : public FormWindow {
 public:
  // Two wanted events, so tickInterest reports 2; setEvents in the constructor records the wish
  // before any activation.
  static constexpr std::uint32_t kEvents[] = {2, 38};
  Ticker(QueueId owner, Mutex* lock, WindowTable* table, const ScreenPorts& ports)
      : FormWindow(WindowIdentity{0, 8, 1000}, 0, 0, 320, 320, false, owner, lock, {}, table, 0, ports) {
    setEvents(kEvents);
  }
  // Records each delivered event in the order it arrives.
  void tick(std::uint32_t event) override { ticks.push_back(event); }
  std::vector<std::uint32_t> ticks;
};

// Trace: the notify before activation is dropped; Activate subscribes, and of the fired 38, 1 and
// 2 only the listed 38 and 2 tick. deactivate unsubscribes, so the next 38 is lost while the wish
// of 2 events stays; Activate subscribes again and 38 ticks. A further Activate while subscribed
// logs no second subscribe, and destroying the ticker leaves no subscriber.
TEST(FormWindowTickTest, SubscribedOnActivationAgainAfterDeactivation) {
  RequestLog log;
  Mutex lock;
  WindowTable table(dataStorage(), graphicsRegistry(), false);
  FakeServers services;
  auto ticker = makeShared<Ticker>(log.id(), &lock, &table, services.ports());
  EXPECT_EQ(ticker->tickInterest(), 2);
  ticker->notify(38);  // not yet active
  ticker->dispatch(Activate);
  EXPECT_TRUE(ticker->tickActive());
  EXPECT_EQ(ticker->groupManagerQueue(), log.id());
  services.fire(38);
  services.fire(1);  // not wanted
  services.fire(2);
  ticker->deactivate();
  services.fire(38);
  EXPECT_EQ(ticker->tickInterest(), 2);  // the wish stays
  ticker->dispatch(Activate);
  services.fire(38);
  EXPECT_EQ(ticker->ticks, (std::vector<std::uint32_t>{38, 2, 38}));
  ticker->dispatch(Activate);  // already subscribed: not twice
  EXPECT_EQ(services.log, (std::vector<std::string>{"subscribe", "unsubscribe", "subscribe"}));
  ticker.reset();
  EXPECT_TRUE(services.events.subscribers.empty());
}

// ---- Factory and registration ----

TEST(WindowFactoryTest, MakesTheEmptyPageAndNothingForUnknownIdentities) {
  RequestLog log;
  WindowTable table(dataStorage(), graphicsRegistry(), false);
  WindowFactory factory(table, unitWindowClasses());
  SharedHandle<ManagedWindow> window;
  // make returns 0 and fills the window on success. The place {0, 92, 90, 46} gives the frame {0,
  // 92, 89, 137}: 0 + 90 - 1 = 89 and 92 + 46 - 1 = 137, far edges inclusive.
  EXPECT_EQ(factory.make(WindowIdentity{0, 8, 0}, WindowPlace{0, 92, 90, 46}, log.id(), window), 0u);
  ASSERT_TRUE(window);
  auto* page = dynamic_cast<FormWindow*>(window.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->frame(), (Rect{0, 92, 89, 137}));
  EXPECT_FALSE(page->fullScreen());
  EXPECT_EQ(page->handle(), (WindowHandle{0, 0, 0}));
  EXPECT_EQ(page->ownerQueue(), log.id());
  SharedHandle<ManagedWindow> second;
  // A default WindowPlace makes the page full screen, and this second page of the same identity
  // gets serial 1 after the first one's 0.
  EXPECT_EQ(factory.make(WindowIdentity{0, 8, 0}, WindowPlace{}, log.id(), second), 0u);
  auto* secondPage = dynamic_cast<FormWindow*>(second.get());
  ASSERT_NE(secondPage, nullptr);
  EXPECT_EQ(secondPage->handle().serial, 1u);
  EXPECT_TRUE(secondPage->fullScreen());
  // Identities the unit's table does not list give 4 and leave the out handle empty; none of these
  // calls sends a request.
  for (const WindowIdentity& unknown : {WindowIdentity{0, 8, 999}, WindowIdentity{1, 8, 1011},
                                        WindowIdentity{3, 8, 0}, WindowIdentity{1, 8, 2}}) {
    SharedHandle<ManagedWindow> none;
    EXPECT_EQ(factory.make(unknown, WindowPlace{}, log.id(), none), 4u) << identityText(unknown);
    EXPECT_FALSE(none);
  }
  EXPECT_TRUE(log.take().empty());
}

TEST(WindowFactoryTest, ChildWindowIsAnnouncedWithItsHandle) {
  RequestLog log;
  Mutex lock;
  WindowTable table(dataStorage(), graphicsRegistry(), false);
  auto parent = makeShared<FormWindow>(WindowIdentity{1, 8, 4}, 0, 0, 320, 320, false, log.id(), &lock,
                                       SharedHandle<Canvas>(), &table, 3);
  // The parent is registered before the child is built from it; the child takes over the parent's
  // language, 3, and its owner queue.
  table.registerWindow(*parent);
  auto child = makeShared<FormWindow>(*parent, WindowIdentity{1, 8, 2}, 0, 0, 100, 50, true);
  EXPECT_EQ(child->parent(), parent.get());
  EXPECT_EQ(child->language(), 3u);
  EXPECT_EQ(child->ownerQueue(), log.id());
  // announce sends exactly one Opened request, naming the child's identity and handle.
  EXPECT_TRUE(FormWindow::announce(child));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"Opened 1.8.2 #1"}));
}

}  // namespace
}  // namespace r50::test

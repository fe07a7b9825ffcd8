// The simple controls' own rules: the scroll bar's thumb, the progress bar's figure, text that
// does not fit taking a smaller font, each kind's maker, and what the keys that reach a focused
// control do to it and report to its form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/TextMeasure.h"
#include "ui/ControlMaker.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/GroupFrame.h"
#include "ui/controls/InputControl.h"
#include "ui/controls/Label.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"

namespace r50 {
namespace {

// One vertical scroll bar of `length` pixels given a range and a visible window, with the thumb's
// expected start and end in track pixels and whether the bar is expected to report full.
struct ThumbCase {
  const char* name;
  int length;  // of a vertical bar
  int min, max, first, last;
  int start, end;
  bool full;
};

TEST(ScrollBarTest, ThumbPlacement) {
  // A bar of 131 pixels has a track of 100.
  const ThumbCase cases[] = {
      {"a fifth of the list, from its start", 131, 0, 99, 0, 19, 0, 20, false},
      {"in the middle", 131, 0, 99, 40, 59, 40, 60, false},
      {"a range that starts above 0 places by first - min", 131, 100, 199, 140, 159, 40, 60, false},
      {"a short thumb is widened about its centre", 131, 0, 99, 50, 51, 47, 55, false},
      {"widened at the start, pushed to 0", 131, 0, 99, 0, 0, 0, 8, false},
      {"widened at the end, pushed back inside", 131, 0, 99, 99, 99, 92, 100, false},
      {"everything in view fills the track", 131, 0, 9, 0, 9, 0, 100, false},
      {"no track: full", 39, 0, 99, 0, 9, 0, 0, true},
      {"an empty range: no thumb", 131, 5, 5, 5, 5, 0, 0, false},
  };
  for (const ThumbCase& c : cases) {
    // The rectangle's corners are inclusive, so this bar is 16 pixels wide and `length` pixels
    // tall, which makes it vertical.
    ScrollBar bar({}, Rect{0, 0, 15, static_cast<std::int16_t>(c.length - 1)});
    EXPECT_TRUE(bar.vertical()) << c.name;
    bar.setRange(c.min, c.max);
    bar.setWindow(c.first, c.last);
    EXPECT_EQ(bar.thumbStart(), c.start) << c.name;
    EXPECT_EQ(bar.thumbEnd(), c.end) << c.name;
    EXPECT_EQ(bar.full(), c.full) << c.name;
  }
  // Here the bar is 131 pixels wide and 16 tall, so it is horizontal.
  ScrollBar wide({}, Rect{0, 0, 130, 15});
  EXPECT_FALSE(wide.vertical());
}

TEST(ProgressBarTest, PercentIsKeptInsideItsRange) {
  // The bar spans 104 pixels. Out-of-range percents are expected to be clamped to 0 and 100, with
  // fill widths 0, 49 and 99 for 0, 50 and 100 percent.
  ProgressBar bar({}, Rect{0, 0, 103, 30});
  for (const auto& [given, kept, fill] : {std::tuple{-5, 0, 0}, std::tuple{50, 50, 49}, std::tuple{100, 100, 99},
                                          std::tuple{250, 100, 99}}) {
    bar.setPercent(static_cast<std::int16_t>(given));
    EXPECT_EQ(bar.percent(), kept) << given;
    EXPECT_EQ(bar.fillWidth(), fill) << given;
  }
}

TEST(WidgetTest, TextThatDoesNotFitTakesASmallerFont) {
  // A 60-pixel-wide label at font 12 is expected to drop to a smaller font so that "Wide text"
  // fits within 58 pixels.
  auto label = makeControl(ControlKind::Label, {}, Rect{0, 0, 59, 19});
  ASSERT_TRUE(label);
  label->setFont(12);
  label->setText(String("Wide text"));
  EXPECT_LT(label->font(), 12);
  EXPECT_LE(label->textWidth(), 58);
  // A button keeps room for its border.
  auto button = makeControl(ControlKind::PushButton, {}, Rect{0, 0, 59, 24});
  button->setText(String("Wide text"));
  // The 60-pixel button is expected to fit its text within 54 pixels, narrower than the label's
  // limit.
  EXPECT_LE(button->textWidth(), 54);
  EXPECT_TRUE(button->releasesOnLeave());
}

TEST(ControlMakerTest, KindsBuiltSoFar) {
  // Only kinds 0 through 6 are expected to yield a control; kinds 7 through 19 yield none.
  for (int kind = 0; kind <= 19; ++kind) {
    const bool made = static_cast<bool>(makeControl(static_cast<ControlKind>(kind), {}, Rect{0, 0, 40, 20}));
    EXPECT_EQ(made, kind <= 6) << kind;
  }
}

TEST(FocusControlsTest, EntOnEachKind) {
  CheckBox box({}, Rect{0, 0, 60, 20});
  // On a check box a press leaves the state alone, and each release toggles it.
  box.press(true);
  EXPECT_FALSE(box.checked());  // a press changes nothing
  box.press(false);
  EXPECT_TRUE(box.checked());
  box.press(false);
  EXPECT_FALSE(box.checked());

  RadioButton focused({}, Rect{0, 0, 60, 20}), other({}, Rect{0, 20, 60, 39});
  other.setChecked(true);
  focused.setFocused(true);
  // Both buttons receive a release; only the focused one is expected to end checked.
  for (RadioButton* r : {&focused, &other}) r->press(false);
  EXPECT_TRUE(focused.checked());
  EXPECT_FALSE(other.checked());

  PushButton button({}, Rect{0, 0, 60, 24});
  // The push button is expected to be down from the press until the release.
  button.press(true);
  EXPECT_TRUE(button.pressed());
  button.press(false);
  EXPECT_FALSE(button.pressed());
}

TEST(ControlMakerTest, EachMakerMakesItsOwnKind) {
  struct MakerCase {
    ControlKind kind;
    bool (*isItsClass)(Widget*);
  };
  // Each case pairs a kind with a captureless lambda, which converts to the function pointer and
  // tests the made widget's class with dynamic_cast.
  const MakerCase cases[] = {
      {ControlKind::GroupFrame, [](Widget* w) { return dynamic_cast<GroupFrame*>(w) != nullptr; }},
      {ControlKind::Label, [](Widget* w) { return dynamic_cast<Label*>(w) != nullptr; }},
      {ControlKind::ProgressBar, [](Widget* w) { return dynamic_cast<ProgressBar*>(w) != nullptr; }},
      {ControlKind::ScrollBar, [](Widget* w) { return dynamic_cast<ScrollBar*>(w) != nullptr; }},
      {ControlKind::PushButton, [](Widget* w) { return dynamic_cast<PushButton*>(w) != nullptr; }},
      {ControlKind::CheckBox, [](Widget* w) { return dynamic_cast<CheckBox*>(w) != nullptr; }},
      {ControlKind::RadioButton, [](Widget* w) { return dynamic_cast<RadioButton*>(w) != nullptr; }},
  };
  for (const MakerCase& c : cases) {
    const ControlMaker* maker = controlMaker(c.kind);
    ASSERT_NE(maker, nullptr) << static_cast<int>(c.kind);
    EXPECT_EQ(maker->kind, c.kind);
    SharedHandle<Widget> made = maker->make(ControlArgs{{}, Rect{10, 20, 69, 39}, 0});
    ASSERT_TRUE(made) << static_cast<int>(c.kind);
    EXPECT_TRUE(c.isItsClass(made.get())) << static_cast<int>(c.kind);
    // The maker is expected to keep the rectangle it was given.
    EXPECT_EQ(made->rect(), (Rect{10, 20, 69, 39})) << static_cast<int>(c.kind);
  }
  // The kinds that read the record's extra byte: the label its alignment, the radio button its
  // group.
  auto label = makeControl(ControlKind::Label, {}, Rect{0, 0, 59, 19}, Label::Right);
  EXPECT_EQ(static_cast<Label*>(label.get())->alignment(), Label::Right);
  auto radio = makeControl(ControlKind::RadioButton, {}, Rect{0, 0, 59, 19}, 3);
  EXPECT_EQ(static_cast<RadioButton*>(radio.get())->radioGroup(), 3);
}

// ---- Keys reaching the focused control ----

// A form as its controls see it: slots the test fills, and a log of what the controls report.
class FakeForm final : public ControlHost {
 public:
  std::int16_t controlCount() const override { return static_cast<std::int16_t>(slots.size()); }
  Widget* control(int slot) const override { return slots[static_cast<std::size_t>(slot)].get(); }
  bool editing() const override { return editingNow; }
  void controlChanged(int slot) override { log.push_back("changed " + std::to_string(slot)); }
  void controlCommitted(int slot) override {
    // What the form sees of the button while it acts on the commit.
    const auto* button = static_cast<const FocusWidget*>(control(slot));
    // Logging the focus at the moment of the commit is what lets a case check that the button is
    // unmarked while the form acts.
    log.push_back("committed " + std::to_string(slot) + (button->focused() ? " focused" : " unmarked"));
  }
  void controlAction(int slot) override { log.push_back("action " + std::to_string(slot)); }
  void refuseKey() override { log.push_back("refuse"); }
  void editingSwitched(bool on) override {
    editingNow = on;
    log.push_back(on ? "editing on" : "editing off");
  }

  std::vector<SharedHandle<Widget>> slots;
  bool editingNow = false;
  std::vector<std::string> log;
};

// Makes a radio button in `group`, with its checked state set; group -1 stands for a button with
// no group.
SharedHandle<RadioButton> radio(int group, bool checked) {
  auto button = makeShared<RadioButton>(SharedHandle<Canvas>(), Rect{0, 0, 60, 20});
  button->setRadioGroup(static_cast<std::int16_t>(group));
  button->setChecked(checked);
  return button;
}

TEST(ControlKeysTest, RadioButtonChoosesWithinItsOwnGroup) {
  // Slots 0 and 1 form group 1, slot 2 is group 2, slot 3 a check box, slot 4 a radio button
  // of no group.
  FakeForm form;
  form.slots = {radio(1, true), radio(1, false), radio(2, true), makeShared<CheckBox>(SharedHandle<Canvas>(), Rect{}),
                radio(-1, false)};
  // Slot 3 is the only check box, so every other slot is read as a radio button.
  auto checked = [&](int slot) {
    Widget* w = form.control(slot);
    if (auto* r = dynamic_cast<RadioButton*>(w)) return r->checked();
    return static_cast<CheckBox*>(w)->checked();
  };
  // Focuses the slot, presses and releases ENT, and unfocuses it again; only the release may
  // report anything to the form.
  auto enter = [&](int slot) {
    auto* focused = static_cast<FocusWidget*>(form.control(slot));
    focused->setFocused(true);
    focused->keyEnter(true, form, slot);
    EXPECT_TRUE(form.log.empty()) << "a press reports nothing";
    focused->keyEnter(false, form, slot);
    focused->setFocused(false);
  };
  enter(1);
  // Entering slot 1 is expected to move the check from slot 0 to slot 1, reporting both, and to
  // leave slot 2 in group 2 checked and unreported.
  EXPECT_EQ(form.log, (std::vector<std::string>{"changed 0", "changed 1"}));
  EXPECT_EQ((std::vector<bool>{checked(0), checked(1), checked(2), checked(3), checked(4)}),
            (std::vector<bool>{false, true, true, false, false}));
  form.log.clear();
  // The button of no group is expected to change only itself, leaving group 1's choice as it was.
  enter(4);
  EXPECT_EQ(form.log, (std::vector<std::string>{"changed 4"}));
  EXPECT_EQ((std::vector<bool>{checked(0), checked(1), checked(2), checked(3), checked(4)}),
            (std::vector<bool>{false, true, true, false, true}));
}

TEST(ControlKeysTest, PushButtonCommitsOnlyWhenLetGoWhileHeld) {
  struct ButtonCase {
    const char* name;
    std::vector<const char*> steps;  // "press", "release", "leave"
    std::vector<std::string> reports;
    bool pressedAfter, focusedAfter;
  };
  const ButtonCase cases[] = {
      {"held and let go: committed, unmarked while the form acts and marked again", {"press", "release"},
       {"committed 0 unmarked"}, false, true},
      {"held: down, nothing reported", {"press"}, {}, true, true},
      {"left while held: up without a commit", {"press", "leave", "release"}, {}, false, false},
      {"a release without a press commits nothing", {"release"}, {}, false, true},
  };
  // Each case starts from a fresh form and a focused, unpressed button.
  for (const ButtonCase& c : cases) {
    FakeForm form;
    auto button = makeShared<PushButton>(SharedHandle<Canvas>(), Rect{0, 0, 60, 24});
    form.slots = {button};
    button->setFocused(true);
    for (const char* step : c.steps) {
      // Leaving first unfocuses the button and then tells it the pointer left; a later release is
      // expected to commit nothing.
      if (std::string(step) == "leave") {
        button->setFocused(false);
        button->leave();
      } else {
        // Any step other than "press" or "leave" is a release.
        button->keyEnter(std::string(step) == "press", form, 0);
      }
    }
    EXPECT_EQ(form.log, c.reports) << c.name;
    EXPECT_EQ(button->pressed(), c.pressedAfter) << c.name;
    EXPECT_EQ(button->focused(), c.focusedAfter) << c.name;
  }
}

// An input control whose switches of ENT the test sets.
class Editable final : public InputControl {
 public:
  // The two inherited switches are set as 0 or 1 from the constructor's flags.
  Editable(bool actsOnEnter, bool togglesOnEnter, bool refusesToEdit)
      : InputControl({}, Rect{0, 0, 60, 20}), refusesToEdit_(refusesToEdit) {
    actOnEnter_ = actsOnEnter ? 1 : 0;
    toggleEditOnEnter_ = togglesOnEnter ? 1 : 0;
  }
  // Drawing does nothing, so the test needs no canvas.
  void draw(bool) override {}
  // A control that cannot edit (nothing to choose from) stays out of editing.
  void setEditing(bool on) override { InputControl::setEditing(on && !refusesToEdit_); }

 private:
  bool refusesToEdit_;
};

TEST(ControlKeysTest, InputControlSwitchesEditingOnEnterAndExit) {
  struct EditCase {
    const char* name;
    bool actsOnEnter, togglesOnEnter, refusesToEdit, formEditing;
    const char* key;  // "enter" (press and release) or "exit"
    std::vector<std::string> reports;
    bool used;  // for EXIT: the control took the key
    bool editingAfter;
  };
  const EditCase cases[] = {
      {"ENT starts editing", false, true, false, false, "enter", {"editing on"}, true, true},
      {"ENT ends editing", false, true, false, true, "enter", {"editing off"}, true, false},
      {"ENT acts while editing", true, true, false, true, "enter", {"action 0"}, true, true},
      {"a control that acts starts editing first", true, true, false, false, "enter", {"editing on"}, true, true},
      {"a control that does not switch on ENT refuses it", false, false, false, false, "enter", {"refuse"}, true,
       false},
      {"a control that stays out of editing refuses ENT", false, true, true, false, "enter", {"refuse"}, true, false},
      {"EXIT ends editing", false, true, false, true, "exit", {"editing off"}, true, false},
      {"EXIT outside editing is the form's", false, true, false, false, "exit", {}, false, false},
  };
  for (const EditCase& c : cases) {
    FakeForm form;
    auto control = makeShared<Editable>(c.actsOnEnter, c.togglesOnEnter, c.refusesToEdit);
    form.slots = {control};
    // The form and the control start in the same editing state, as they would on a real form.
    form.editingNow = c.formEditing;
    control->setEditing(c.formEditing);
    // Only keyExit returns whether the key was taken; an ENT case keeps used at true.
    bool used = true;
    if (std::string(c.key) == "enter") {
      control->keyEnter(true, form, 0);
      EXPECT_TRUE(form.log.empty()) << c.name << ": a press does nothing";
      control->keyEnter(false, form, 0);
    } else {
      used = control->keyExit(form);
    }
    EXPECT_EQ(form.log, c.reports) << c.name;
    EXPECT_EQ(used, c.used) << c.name;
    EXPECT_EQ(control->editing(), c.editingAfter) << c.name;
    // After the key the form's editing state, set through editingSwitched, is expected to match
    // the control's.
    EXPECT_EQ(form.editingNow, c.editingAfter) << c.name << ": the form follows the control";
  }
}

}  // namespace
}  // namespace r50

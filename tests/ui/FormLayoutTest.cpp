// Layout tables against the control makers: every layout a window class of the unit lists can be
// built, a record whose kind has no maker is found, and a form that builds such a layout fails
// at once (its result and the fault it keeps; a debug build stops).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "kernel/Result.h"
#include "ui/ControlMaker.h"
#include "ui/FormWindow.h"
#include "unit/WindowClasses.h"

namespace r50 {
namespace {

using K = ControlKind;

#ifdef NDEBUG
// Mirrors NDEBUG so the release-only checks after EXPECT_DEBUG_DEATH can be skipped in debug
// builds, where the build ran in a child process and left result at ResultOk here.
constexpr bool kDebugChecks = false;
#else
constexpr bool kDebugChecks = true;
#endif

// Builds the failure text from the fault's record index, slot and kind; the kind is printed as its
// integer value, so a kind outside the named enumerators still prints.
std::string describe(const LayoutFault& fault) {
  return "record " + std::to_string(fault.record) + " (slot " + std::to_string(fault.slot) + ") names kind " +
         std::to_string(static_cast<int>(fault.kind)) + ", which has no maker";
}

// Checks every layout of every row the unit lists; EXPECT_FALSE lets the loop go on, so one run
// reports every bad layout, each named by the row's category, id range and layout index.
TEST(FormLayoutTest, EveryLayoutOfTheUnitsWindowClassesCanBeBuilt) {
  for (const WindowClassRow& row : unitWindowClasses()) {
    for (std::size_t i = 0; i < row.layouts.size(); ++i) {
      const LayoutFault fault = firstKindWithoutMaker(row.layouts[i]);
      EXPECT_FALSE(fault.found()) << "window class of category " << row.category << ", ids " << row.firstId << ".."
                                  << row.lastId << ", layout " << i << ": " << describe(fault);
    }
  }
}

constexpr LocalizedText kText{{"Text"}};

// Each record gives the kind, the slot, four neighbour slots (-1 for none), further fields, then
// the text and help pointers. This table holds every kind the builder makes plus a Title and a
// Nothing, so the search must return the default, not-found fault.
constexpr FormLayoutRecord kBuilt[] = {
    {K::Title, 0, -1, -1, -1, -1, 0, 11, 0, 0, 0, 0, &kText, nullptr},
    {K::GroupFrame, 0, -1, -1, -1, -1, 0, 11, 0, 0, 100, 60, nullptr, nullptr},
    {K::Label, 1, -1, -1, -1, -1, 0, 11, 4, 4, 60, 14, &kText, nullptr},
    {K::ProgressBar, 2, -1, -1, -1, -1, 0, 11, 4, 20, 90, 30, nullptr, nullptr},
    {K::ScrollBar, 3, -1, -1, -1, -1, 0, 11, 80, 0, 16, 60, nullptr, nullptr},
    {K::PushButton, 4, -1, 5, -1, -1, 0, 11, 4, 60, 40, 20, &kText, nullptr},
    {K::CheckBox, 5, 4, 6, -1, -1, 0, 11, 4, 80, 60, 16, &kText, nullptr},
    {K::RadioButton, 6, 5, -1, -1, -1, 1, 11, 4, 100, 60, 16, &kText, nullptr},
    {K::Nothing, 7, -1, -1, -1, -1, 0, 11, 0, 0, 0, 0, nullptr, nullptr},
};
// Record indices count the Title too: the list box is record 2 in slot 2, and only this first
// faulty record is reported, whatever follows it.
constexpr FormLayoutRecord kListInTheMiddle[] = {
    {K::Title, 0, -1, -1, -1, -1, 0, 11, 0, 0, 0, 0, &kText, nullptr},
    {K::Label, 0, -1, -1, -1, -1, 0, 11, 4, 4, 60, 14, &kText, nullptr},
    {K::ListBox, 2, -1, -1, -1, -1, 0, 11, 4, 20, 90, 60, &kText, nullptr},
    {K::LevelBar, 1, -1, -1, -1, -1, 0, 11, 4, 90, 90, 30, &kText, nullptr},
};
// Record index and slot differ here (0 and 3), so the fault must carry both, not one copied into
// the other.
constexpr FormLayoutRecord kFieldEditorFirst[] = {
    {K::FieldEditor, 3, -1, -1, -1, -1, 0, 11, 4, 4, 60, 20, nullptr, nullptr},
};
// A kind value cast past the named kinds must also count as having no maker.
constexpr FormLayoutRecord kBeyondTheKinds[] = {
    {K::Label, 0, -1, -1, -1, -1, 0, 11, 4, 4, 60, 14, &kText, nullptr},
    {static_cast<ControlKind>(25), 1, -1, -1, -1, -1, 0, 11, 4, 20, 60, 14, nullptr, nullptr},
};

TEST(FormLayoutTest, FindsTheFirstRecordWhoseKindHasNoMaker) {
  struct FaultCase {
    const char* name;
    FormLayout layout;
    LayoutFault fault;
  };
  // An empty layout, like kBuilt, must compare equal field by field to a default LayoutFault.
  const FaultCase cases[] = {
      {"every built kind, a title and a Nothing", kBuilt, {}},
      {"a list box after a label, then a level bar", kListInTheMiddle, {2, 2, K::ListBox}},
      {"a field editor as the only record", kFieldEditorFirst, {0, 3, K::FieldEditor}},
      {"a kind beyond the table", kBeyondTheKinds, {1, 1, static_cast<ControlKind>(25)}},
      {"an empty layout", {}, {}},
  };
  for (const FaultCase& c : cases) {
    const LayoutFault fault = firstKindWithoutMaker(c.layout);
    EXPECT_EQ(fault.record, c.fault.record) << c.name;
    EXPECT_EQ(fault.slot, c.fault.slot) << c.name;
    EXPECT_EQ(fault.kind, c.fault.kind) << c.name;
  }
}

// A form that builds the layout it is given into three slots.
class LayoutForm final : public FormWindow {
 public:
  // Three slots are handed over before any build, so a layout built here may name slots 0 to 2
  // only; kListInTheMiddle and kSmall do.
  explicit LayoutForm(FormLayout layout)
      : FormWindow(WindowIdentity{1, 8, 60}, 0, 0, 200, 200, true, QueueId::none(), nullptr, {}, nullptr, 0),
        layout_(layout) {
    setControls(slots_.data(), navigation_.data(), 3);
  }
  std::uint32_t build() { return buildControls(layout_); }

 private:
  FormLayout layout_;
  std::array<SharedHandle<Widget>, 3> slots_;
  std::array<NavigationEntry, 3> navigation_;
};

TEST(FormLayoutTest, AKindWithoutMakerFailsTheBuildAtOnce) {
  // The threadsafe style re-executes the test binary for the death child instead of forking the
  // running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LayoutForm form(kListInTheMiddle);
  std::uint32_t result = ResultOk;
  // In a debug build the build must abort with a message containing "has no maker"; under NDEBUG
  // it runs in this process and its return value lands in result.
  EXPECT_DEBUG_DEATH(result = form.build(), "has no maker");
  // With debug checks the build stopped in a child process: the window here never built.
  if (kDebugChecks) return;
  // The release build returns kKindWithoutMaker and keeps the same fault that
  // firstKindWithoutMaker reports for this layout.
  EXPECT_EQ(result, FormWindow::kKindWithoutMaker);
  EXPECT_TRUE(form.layoutFault().found());
  EXPECT_EQ(form.layoutFault().record, 2);
  EXPECT_EQ(form.layoutFault().slot, 2);
  EXPECT_EQ(form.layoutFault().kind, K::ListBox);
  // The slot stays empty; the records around it are built.
  EXPECT_EQ(form.control(2), nullptr);
  // Slot 0 holds the label from record 1, and the title comes from the Title record, record 0.
  EXPECT_NE(form.control(0), nullptr);
  EXPECT_EQ(form.title(), String("Text"));
}

TEST(FormLayoutTest, ABuildOfKnownKindsKeepsNoFault) {
  // The Nothing record in slot 1 leaves that slot empty without counting as a fault, so the build
  // still returns ResultOk.
  constexpr FormLayoutRecord kSmall[] = {
      {K::Label, 0, -1, -1, -1, -1, 0, 11, 4, 4, 60, 14, &kText, nullptr},
      {K::Nothing, 1, -1, -1, -1, -1, 0, 11, 0, 0, 0, 0, nullptr, nullptr},
      {K::PushButton, 2, -1, -1, -1, -1, 0, 11, 4, 60, 40, 20, &kText, nullptr},
  };
  LayoutForm form(kSmall);
  EXPECT_EQ(form.build(), ResultOk);
  EXPECT_FALSE(form.layoutFault().found());
  EXPECT_NE(form.control(0), nullptr);
  EXPECT_EQ(form.control(1), nullptr);
  EXPECT_NE(form.control(2), nullptr);
}

}  // namespace
}  // namespace r50

// The simple controls' own rules: the scroll bar's thumb, the progress bar's figure, text that
// does not fit taking a smaller font, and what ENT does to each kind.
#include <gtest/gtest.h>

#include "graphics/TextMeasure.h"
#include "ui/ControlMaker.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"

namespace r50 {
namespace {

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
    ScrollBar bar({}, Rect{0, 0, 15, static_cast<std::int16_t>(c.length - 1)});
    EXPECT_TRUE(bar.vertical()) << c.name;
    bar.setRange(c.min, c.max);
    bar.setWindow(c.first, c.last);
    EXPECT_EQ(bar.thumbStart(), c.start) << c.name;
    EXPECT_EQ(bar.thumbEnd(), c.end) << c.name;
    EXPECT_EQ(bar.full(), c.full) << c.name;
  }
  ScrollBar wide({}, Rect{0, 0, 130, 15});
  EXPECT_FALSE(wide.vertical());
}

TEST(ProgressBarTest, PercentIsKeptInsideItsRange) {
  ProgressBar bar({}, Rect{0, 0, 103, 30});
  for (const auto& [given, kept, fill] : {std::tuple{-5, 0, 0}, std::tuple{50, 50, 49}, std::tuple{100, 100, 99},
                                          std::tuple{250, 100, 99}}) {
    bar.setPercent(static_cast<std::int16_t>(given));
    EXPECT_EQ(bar.percent(), kept) << given;
    EXPECT_EQ(bar.fillWidth(), fill) << given;
  }
}

TEST(WidgetTest, TextThatDoesNotFitTakesASmallerFont) {
  auto label = makeControl(ControlKind::Label, {}, Rect{0, 0, 59, 19});
  ASSERT_TRUE(label);
  label->setFont(12);
  label->setText(String("Wide text"));
  EXPECT_LT(label->font(), 12);
  EXPECT_LE(label->textWidth(), 58);
  // A button keeps room for its border.
  auto button = makeControl(ControlKind::PushButton, {}, Rect{0, 0, 59, 24});
  button->setText(String("Wide text"));
  EXPECT_LE(button->textWidth(), 54);
  EXPECT_TRUE(button->releasesOnLeave());
}

TEST(ControlMakerTest, KindsBuiltSoFar) {
  for (int kind = 0; kind <= 19; ++kind) {
    const bool made = static_cast<bool>(makeControl(static_cast<ControlKind>(kind), {}, Rect{0, 0, 40, 20}));
    EXPECT_EQ(made, kind <= 6) << kind;
  }
}

TEST(FocusControlsTest, EntOnEachKind) {
  CheckBox box({}, Rect{0, 0, 60, 20});
  box.press(true);
  EXPECT_FALSE(box.checked());  // a press changes nothing
  box.press(false);
  EXPECT_TRUE(box.checked());
  box.press(false);
  EXPECT_FALSE(box.checked());

  RadioButton focused({}, Rect{0, 0, 60, 20}), other({}, Rect{0, 20, 60, 39});
  other.setChecked(true);
  focused.setFocused(true);
  for (RadioButton* r : {&focused, &other}) r->press(false);
  EXPECT_TRUE(focused.checked());
  EXPECT_FALSE(other.checked());

  PushButton button({}, Rect{0, 0, 60, 24});
  button.press(true);
  EXPECT_TRUE(button.pressed());
  button.press(false);
  EXPECT_FALSE(button.pressed());
}

}  // namespace
}  // namespace r50

// What a form paints: the title bar in each title style, horizontal and vertical, and the help
// balloon beside the focused control when popup help is shown.
#include <gtest/gtest.h>

#include <array>

#include "graphics/TextMeasure.h"

#include "graphics/GraphicsRegistry.h"
#include "ui/FormWindow.h"
#include "servers/WindowEvent.h"
#include "ui/controls/PushButton.h"

namespace r50 {
namespace {

constexpr LocalizedText kTitle{{"Title"}};
constexpr LocalizedText kButton{{"Button"}};
constexpr LocalizedText kHelp{{"Help for the button"}};

constexpr FormLayoutRecord kHorizontal[] = {
    {ControlKind::Title, 0, -1, -1, -1, -1, 0, 11, 0, 0, 0, 0, &kTitle, nullptr},
    {ControlKind::PushButton, 0, -1, -1, -1, -1, 0, 11, 20, 30, 60, 24, &kButton, &kHelp},
};
constexpr FormLayoutRecord kVertical[] = {
    {ControlKind::Title, 0, -1, -1, -1, -1, 1, 11, 0, 0, 0, 0, &kTitle, nullptr},
    {ControlKind::PushButton, 0, -1, -1, -1, -1, 0, 11, 20, 30, 60, 24, &kButton, &kHelp},
};

class TitledForm final : public FormWindow {
 public:
  TitledForm(SharedHandle<Canvas> canvas, bool vertical)
      : FormWindow(WindowIdentity{1, 8, 5}, 10, 20, 200, 120, false, QueueId::none(), nullptr, std::move(canvas),
                   nullptr, 0),
        vertical_(vertical) {}
  void createControls() override {
    setControls(slots_.data(), navigation_.data(), 1);
    if (vertical_) {
      buildControls(kVertical);
    } else {
      buildControls(kHorizontal);
    }
  }

 private:
  bool vertical_;
  std::array<SharedHandle<Widget>, 1> slots_;
  std::array<NavigationEntry, 1> navigation_;
};

struct TitleCase {
  std::uint32_t paintState;
  ColourId fill;  // of the title bar
};

TEST(FormPaintTest, TitleBarInEveryStyle) {
  GraphicsRegistry registry;
  SurfaceHandle screen;
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceOwnMemory, screen), 0u);
  auto canvas = makeShared<Canvas>(screen, &registry);
  // Active: the dark focus fill; covered or unselected: the light one; pane selection: the dark
  // fill while the blink highlights it, else the window's own fill.
  const TitleCase cases[] = {
      {WindowEvent::PaintNormal, 13}, {WindowEvent::PaintCovered, 14}, {WindowEvent::PaintUnselectedPane, 14},
      {WindowEvent::PaintSelectingBlinkOff, 13}, {WindowEvent::PaintSelectingBlinkOn, 6},
  };
  for (bool vertical : {false, true}) {
    auto form = makeShared<TitledForm>(canvas, vertical);
    form->dispatch(WindowEvent::Activate);
    EXPECT_EQ(form->verticalTitle(), vertical);
    for (const TitleCase& c : cases) {
      form->dispatch(c.paintState);
      // A point of the bar away from the text: the right end of a horizontal bar, the top of a
      // vertical one.
      const int x = vertical ? 10 + 4 : 10 + 200 - 5, y = 20 + 4;
      EXPECT_EQ(screen->pixel(x, y), registry.pixelOfId(c.fill)) << "vertical " << vertical << " state " << c.paintState;
    }
  }
  // The plain frame's outer edge under the bar is the bevel's highlight.
  EXPECT_EQ(screen->pixel(10, 60), registry.pixelOfId(9));
}

TEST(FormPaintTest, HelpBalloonBesideTheFocusedControl) {
  GraphicsRegistry registry;
  SurfaceHandle screen;
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceOwnMemory, screen), 0u);
  auto canvas = makeShared<Canvas>(screen, &registry);
  auto form = makeShared<TitledForm>(canvas, false);
  form->dispatch(WindowEvent::Activate);
  const Rect button = form->control(0)->rect();
  // The balloon ends one row above the button and starts right of it: a frame in the hint's
  // pen around its fill.
  const BitmapFont* font = fontOf(11);
  ASSERT_NE(font, nullptr);
  const int h = measureText(*font, String("Help for the button")).height + 6;
  const int x1 = button.x2 + 1, y1 = button.y1 - h;
  auto balloonShown = [&] {
    bool frame = true;
    for (int x = x1; x < x1 + 30; ++x) frame &= screen->pixel(x, y1) == registry.pixelOfId(12);
    for (int y = y1; y < y1 + h; ++y) frame &= screen->pixel(x1, y) == registry.pixelOfId(12);
    return frame && screen->pixel(x1 + 1, y1 + 1) == registry.pixelOfId(11);
  };
  form->dispatch(WindowEvent::PaintNormal);
  EXPECT_FALSE(balloonShown());
  form->dispatch(WindowEvent::PaintHelpFull);
  EXPECT_TRUE(balloonShown());
  EXPECT_TRUE(form->showingHelp());
}

}  // namespace
}  // namespace r50

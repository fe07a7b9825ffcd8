// Text turned by 90 degrees (the vertical title of a window): the same pixels as the text drawn
// upright, read upwards, with the same flags, colours and clipping.
#include <gtest/gtest.h>

#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "graphics/TextPainter.h"

namespace r50 {
namespace {

constexpr std::uint8_t kBody = 9;
constexpr std::uint8_t kRing = 3;

SharedHandle<Surface> surfaceWithFont(FontId font) {
  SharedHandle<Surface> s = Surface::make(120, 120);
  s->state().font = fontOf(font);
  s->setColour(SlotText, kBody);
  s->setColour(SlotHalo, kRing);
  return s;
}

struct TurnCase {
  FontId font;
  const char* text;
  std::uint32_t flags;
};

TEST(TextTurnedTest, UprightPixelsReadUpwards) {
  const TurnCase cases[] = {
      {11, "Gallery", 0}, {9, "Sonar Setup", TextCentreY}, {8, "Ag|1|Qzyk", TextHalo}, {12, "W", TextCentreX},
  };
  for (const TurnCase& c : cases) {
    auto upright = surfaceWithFont(c.font);
    auto turned = surfaceWithFont(c.font);
    const String text(c.text);
    // Upright at (10, 40); turned at (50, 110): text x runs up from y 110, text y right from x 50.
    TextPainter(*upright).drawText(10, 40, text, c.flags, 0);
    TextPainter(*turned).drawTextTurned(50, 110, text, c.flags);
    int inked = 0;
    for (int v = -40; v < 80; ++v) {
      for (int u = -10; u < 110; ++u) {
        const int ux = 10 + u, uy = 40 + v, tx = 50 + v, ty = 110 - u;
        const bool uprightInside = ux >= 0 && ux < 120 && uy >= 0 && uy < 120;
        const bool turnedInside = tx >= 0 && tx < 120 && ty >= 0 && ty < 120;
        if (!uprightInside || !turnedInside) continue;
        ASSERT_EQ(turned->pixel(tx, ty), upright->pixel(ux, uy)) << c.text << " at u " << u << " v " << v;
        inked += upright->pixel(ux, uy) != 0;
      }
    }
    EXPECT_GT(inked, 20) << c.text;
  }
}

TEST(TextTurnedTest, ClippedToTheClipRectangle) {
  auto s = surfaceWithFont(11);
  s->setClip(0, 60, 119, 119);
  TextPainter(*s).drawTextTurned(20, 110, String("Long vertical title"), 0);
  int above = 0, inside = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) (y < 60 ? above : inside) += s->pixel(x, y) != 0;
  }
  EXPECT_EQ(above, 0);
  EXPECT_GT(inside, 0);
}

}  // namespace
}  // namespace r50

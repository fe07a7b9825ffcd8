// The graphics registry used from a task of a running device: the screen drawn there reaches the
// host's LCD image, and the light switches the image's backlight.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "host/lcd/LcdImage.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

TEST(GraphicsOnDevice, ATaskPresentsTheScreenToTheLcdImage) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    Task& painter = s.makeTask("Painter", 100, [&s] {
      auto* lcd = static_cast<lcd::LcdImage*>(s.kernel().lcd());
      GraphicsRegistry& registry = graphicsRegistry();
      SurfaceHandle screen;
      // A failed creation adds "no screen" to the log, which then no longer matches the three
      // entries expected at the end.
      if (registry.createSurface(320, 320, false, SurfaceScreen, screen) != 0) s.log("no screen");
      Canvas canvas(screen);
      canvas.setColourIndex(SlotFill, 16 + 9);
      canvas.box(10, 20, 29, 39, BoxFill);
      registry.presentSurface(screen);
      std::vector<std::uint8_t> pixels(lcd::LcdImage::kFrameBytes);
      lcd->snapshot(pixels.data(), nullptr);
      // Rows are 160 bytes, two pixels per byte. Byte 5 of row 20 holds x 10 and 11, both inside
      // the box, so it reads 0x99 from fill index 16 + 9. Byte 4 holds x 8 and 9, left of the box,
      // so it stays 0.
      s.log(pixels[20 * 160 + 5] == 0x99 && pixels[20 * 160 + 4] == 0 ? "screen shown" : "screen missing");
      registry.setLight(1);
      s.log(lcd->backlight() ? "light on" : "light off");
      // The light is on from the setLight(1) above, so toggling turns it off and the next log
      // entry reads "light off".
      registry.toggleLight();
      s.log(lcd->backlight() ? "light on" : "light off");
    });
    Task& main = s.makeTask("Main", 200, [&s, &painter] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(painter);
    });
    s.run(main, 200, false);
  });
  // The log holds only the s.log calls made by the painter task, in order. Any extra or missing
  // entry fails this match.
  EXPECT_THAT(log, ElementsAre("screen shown", "light on", "light off"));
}

}  // namespace
}  // namespace r50::test

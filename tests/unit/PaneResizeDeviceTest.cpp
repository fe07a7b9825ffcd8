// Moving the border between the two panes of the "Glowplot" page on the running unit, in virtual
// time: with pane resizing on and the narrow chart selected, every LEFT moves the border 5 pixels
// to the left, the page is stored and shown again with its panes at their new widths, and ENT ends
// it. In the blink phase's on half the chart shows an arrow each side of the border; the screen is
// compared exactly with tests/host/golden/pane_resize_arrows.png (R50_UPDATE_GOLDEN=1 writes it
// again; look at it before committing).
//
// A test program of its own: the run finds the group manager through the component directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/lcd/LcdImage.h"
#include "kernel/Kernel.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "servers/MenuServer.h"
#include "servers/PaneElement.h"
#include "services/EventGenerator.h"
#include "storage/DataStorage.h"
#include "tests/host/GoldenScreen.h"
#include "tests/services/UnitRun.h"
#include "ui/FormWindow.h"

namespace r50::test {
namespace {

constexpr int kMode = 3;
constexpr int kPage = 5;  // the flasher (pane 0) right of a narrow chart (pane 1)

std::string screenshotPath;

std::uint32_t now() { return Kernel::instance().clock().milliseconds(); }

void sleepUntil(std::uint32_t ms) {
  static MessageQueue* nap = new MessageQueue;
  while (now() < ms) nap->wait(100);
}

// The chart pane's width as stored, as the group manager holds it and as its window is placed.
void logWidths(const char* when) {
  int stored = -1;
  StorageElement element;
  if (dataStorage().readElement(kMode, kPage, 1, element) == StorageOk) stored = PaneElement::decode(element).width;
  const GroupManager& manager = groupManager();
  const GroupManager::WindowRecord& chart = manager.pane(1);
  const auto* window = dynamic_cast<const FormWindow*>(chart.window.get());
  const int placed = window == nullptr ? -1 : window->frame().x2 - window->frame().x1 + 1;
  unitLog.add("%s: stored %d, pane %d at %d, window %d, other pane %d at %d", when, stored, int(chart.width),
              int(chart.x), placed, int(manager.pane(0).width), int(manager.pane(0).x));
}

void tap(KeyCode key) {
  keyServer().keyPressed(key);
  keyServer().keyReleased(key);
}

void resizeEntry(void*) {
  sleepUntil(3000);
  dataStorage().setItemAttributeA(kMode, kPage, 1);  // the chart is the selected pane
  GroupManagerClient::find().setLayout(kMode, kPage);
  sleepUntil(4000);
  menuServer().setPaneResize(true);
  logWidths("start");
  for (int i = 0; i < 6; ++i) {
    tap(KeyLeft);
    sleepUntil(now() + 300);
  }
  logWidths("after 6 left");
  // In the blink phase's on half, with the composition of that half on the LCD.
  while (!eventGenerator().blinkOn()) sleepUntil(now() + 100);
  sleepUntil(now() + 200);
  if (auto* lcd = dynamic_cast<lcd::LcdImage*>(Kernel::instance().lcd())) {
    std::string error;
    if (!lcd->writePng(screenshotPath, &error)) unitLog.add("screenshot failed: %s", error.c_str());
  }
  tap(KeyEnter);
  sleepUntil(now() + 300);
  unitLog.add("resizing after ENT: %d", menuServer().paneResize() ? 1 : 0);
  tap(KeyLeft);
  sleepUntil(now() + 300);
  logWidths("left after ENT");
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(PaneResizeDevice, LeftMovesTheBorderUntilTheLimitAndEnterEndsIt) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("pane_resize_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  screenshotPath = (folder / "pane_resize_arrows.png").string();
  std::filesystem::remove(screenshotPath);
  const auto lines = runUnit({{{120, &resizeEntry, nullptr, true, 8192, "Resize"}}, false, StartMode{}, 20000});
  // 106 wide at first; 101, 96, 91, 86, 81, 76: the border moves while the chart is wider than
  // the limit of 80 and then stops.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "start: stored 106, pane 106 at 0, window 106, other pane 214 at 106",
                       "after 6 left: stored 76, pane 76 at 0, window 76, other pane 244 at 76",
                       "resizing after ENT: 0",
                       "left after ENT: stored 76, pane 76 at 0, window 76, other pane 244 at 76",
                   }));
  std::printf("pane resize screen: %s\n", screenshotPath.c_str());
  expectGolden(screenshotPath, "pane_resize_arrows.png");
}

}  // namespace
}  // namespace r50::test

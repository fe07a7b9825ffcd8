// The pages selector {1, 8, 1}, made through the unit's window factory over a catalogue read
// from a small stored configuration: when it opens at all, where it stands, what its keys ask of
// the group manager, and, with the real group manager, that every step shows the chosen page and
// leaves it stored as the page last shown.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/LanguageStrings.h"
#include "host/lcd/LcdImage.h"
#include "servers/ModeServer.h"
#include "storage/DataStorage.h"
#include "tests/pages/DevicePorts.h"
#include "tests/servers/GroupManagerHarness.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/RealisticSettings.h"
#include "tests/ui/WindowTestSupport.h"
#include "pages/system/PagesSelector.h"
#include "servers/WindowEvent.h"
#include "ui/WindowFactory.h"
#include "ui/WindowTable.h"
#include "unit/WindowClasses.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace E = WindowEvent;

constexpr WindowIdentity kSelector{1, 8, 1};

// Modes by key: 3 "Sonar" (pages 0, 1 and 3; page 3 has two panes), 8 "Empty" (no pages),
// 4 "Flasher" (page 0 only), 5 "Log" (pages 0 and 2). The Sonar mode shows its page 1.
void storeModes(DataStorage& store) {
  auto mode = [&store](int group, const char* name, std::uint16_t key) {
    store.setGroupName(group, String(name));
    store.setGroupAttribute(group, key);
  };
  auto page = [&store](int group, int item, const char* name, std::uint16_t key, std::vector<std::uint32_t> panes) {
    store.removeItem(group, item);
    for (std::uint32_t id : panes) store.addElement(group, item, paneElement(0, 8, id, 0, 0, 320, 320));
    store.setItemName(group, item, String(name));
    store.setItemAttributeB(group, item, key);
  };
  mode(3, "Sonar", 10);
  page(3, 0, "Full", 10, {1001});
  page(3, 1, "Split", 20, {1003});
  page(3, 3, "Digital", 40, {1005, 1000});
  mode(8, "Empty", 15);
  mode(4, "Flasher", 20);
  page(4, 0, "Flasher", 10, {1006});
  mode(5, "Log", 30);
  page(5, 0, "A", 10, {1001});
  page(5, 2, "B", 20, {1002});
  store.setGroupValue(3, 1);
  store.setGroupValue(5, 2);
  store.setCurrentGroup(3);
}

// The group manager's queue as the selector posts to it, SetLayout and NextPane written out.
class SelectorRequests {
 public:
  QueueId id() const { return queue_.id(); }
  std::vector<std::string> take() {
    std::vector<std::string> lines;
    SharedHandle<Message> m;
    while (queue_.get(m) == ResultOk) {
      if (const auto* layout = dynamic_cast<const SetLayoutMessage*>(m.get())) {
        lines.push_back("Layout " + std::to_string(layout->mode) + " " + std::to_string(layout->page));
      } else if (m->componentId == GroupManagerId && m->code == NextPaneCode) {
        lines.push_back("NextPane");
      } else {
        lines.push_back(RequestLog::describe(*m));
      }
    }
    return lines;
  }

 private:
  MessageQueue queue_;
};

class PagesSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenPorts ports = services_.ports();
    ports.store = &store_;
    ports.modes = &modeServer();
    factory_.setPorts(ports);
    ASSERT_EQ(registry_.createSurface(320, 320, false, SurfaceScreen, screen_), 0u);
    factory_.setCanvas(makeShared<Canvas>(screen_, &registry_));
    storeModes(store_);
    modeServer().loadModes(store_, 0);
  }
  void TearDown() override { modeServer().resetModes(); }

  // The selector as the group manager opens it: made, then activated.
  SharedHandle<PagesSelector> open() {
    SharedHandle<ManagedWindow> made;
    if (factory_.make(kSelector, WindowPlace{}, manager_.id(), made) != 0) return {};
    SharedHandle<PagesSelector> selector(dynamic_cast<PagesSelector*>(made.get()));
    if (selector) selector->dispatch(E::Activate);
    return selector;
  }
  // The stored layout shown: mode and the page last shown in it.
  void show(int mode, std::int32_t page) {
    store_.setCurrentGroup(mode);
    store_.setGroupValue(mode, page);
  }
  // The requests the window posted, without the redraws that go with them.
  std::vector<std::string> requests() {
    std::vector<std::string> lines = manager_.take();
    std::erase_if(lines, [](const std::string& l) { return l.rfind("Redraw", 0) == 0 || l == "Changed"; });
    return lines;
  }

  lcd::LcdImage lcd_;
  GraphicsRegistry registry_{&lcd_};
  DataStorage store_;
  WindowTable table_{store_, registry_, false};
  FakeServers services_;
  SurfaceHandle screen_;
  SelectorRequests manager_;
  WindowFactory factory_{table_, unitWindowClasses()};
};

TEST_F(PagesSelectorTest, OpensOnTheStoredPageSizedByTheCatalogueAndAsksTheArrowsToRepeat) {
  SharedHandle<PagesSelector> selector = open();
  ASSERT_TRUE(selector);
  EXPECT_THAT(manager_.take(), ElementsAre("Repeat 0 1 200", "Repeat 1 1 200", "Repeat 2 1 200", "Repeat 3 1 200"));
  EXPECT_EQ(selector->mode()->id, 3u);
  EXPECT_EQ(selector->page()->id, 1u);
  const std::int16_t width = modeServer().selectorWidth();
  EXPECT_GT(width, 0);
  const auto left = static_cast<std::int16_t>((320 - width) / 2);
  EXPECT_EQ(selector->frame(), (Rect{left, 68, static_cast<std::int16_t>(left + width - 1), 68 + 3 * 19 + 38 - 1}));
  EXPECT_FALSE(selector->fullScreen());

  // Another mode: the height follows its page count, the width stays the catalogue's.
  selector->dispatch(E::RightPressed);
  selector->dispatch(E::RightReleased);
  EXPECT_EQ(selector->mode()->id, 4u);
  EXPECT_EQ(selector->frame().y2 - selector->frame().y1 + 1, 19 + 38);
  EXPECT_EQ(selector->frame().x2 - selector->frame().x1 + 1, width);
}

TEST_F(PagesSelectorTest, NothingOpensWithoutAModeOrWithAModeWithoutPages) {
  show(8, -1);
  EXPECT_FALSE(open()) << "the current mode has no pages";
  modeServer().resetModes();
  show(3, 1);
  EXPECT_FALSE(open()) << "an empty catalogue";
  EXPECT_THAT(manager_.take(), IsEmpty());
}

// Each case starts on a stored page, sends window events and expects the requests posted and
// the mode and page the selector shows at the end.
TEST_F(PagesSelectorTest, KeysStepThroughPagesAndModesAndShowEachChoice) {
  struct Case {
    const char* what;
    int mode;
    std::int32_t page;
    std::vector<std::uint32_t> events;
    std::vector<std::string> expected;
    std::uint32_t endMode;
    std::uint32_t endPage;
  };
  const std::vector<Case> cases = {
      {"down: the next page", 3, 1, {E::DownPressed, E::DownReleased}, {"Layout 3 3"}, 3, 3},
      {"down after the last page: the first", 3, 3, {E::DownPressed, E::DownReleased}, {"Layout 3 0"}, 3, 0},
      {"up before the first page: the last", 3, 0, {E::UpPressed, E::UpReleased}, {"Layout 3 3"}, 3, 3},
      {"held down, every repeat steps",
       3,
       0,
       {E::DownPressed, E::DownPressed, E::DownPressed, E::DownReleased},
       {"Layout 3 1", "Layout 3 3", "Layout 3 0"},
       3,
       0},
      {"a single page: up and down refused, once while held",
       4,
       0,
       {E::UpPressed, E::UpPressed, E::UpReleased, E::DownPressed, E::DownReleased},
       {"Refuse", "Refuse"},
       4,
       0},
      {"right: the next mode on its last shown page, over the mode without pages",
       3,
       1,
       {E::RightPressed, E::RightReleased},
       {"Layout 4 0"},
       4,
       0},
      {"right after the last mode: the first", 5, 2, {E::RightPressed, E::RightReleased}, {"Layout 3 1"}, 3, 1},
      {"left before the first mode: the last", 3, 1, {E::LeftPressed, E::LeftReleased}, {"Layout 5 2"}, 5, 2},
      {"a single page mode still changes mode", 4, 0, {E::LeftPressed, E::LeftReleased}, {"Layout 3 1"}, 3, 1},
      {"a current group that is no mode: the first mode", 12, 0, {}, {}, 3, 1},
      {"ENT closes", 3, 1, {E::EntPressed, E::EntReleased}, {"Close 1.8.1"}, 3, 1},
      {"EXIT closes", 3, 1, {E::ExitPressed, E::ExitReleased}, {"Close 1.8.1"}, 3, 1},
      {"PAGES on a page with one pane is refused", 3, 1, {E::PagesPressed, E::PagesReleased}, {"Refuse"}, 3, 1},
      {"PAGES on a page with two panes closes and selects the next pane",
       3,
       3,
       {E::PagesPressed, E::PagesReleased},
       {"Close 1.8.1", "NextPane"},
       3,
       3},
      {"MENU closes before the menu opens", 3, 1, {E::MenuPressed, E::MenuReleased}, {"Close 1.8.1"}, 3, 1},
      {"ZOUT ZIN ZOUT opens the service page; the zoom keys are taken",
       3,
       1,
       {E::ZoomOutPressed, E::ZoomOutReleased, E::ZoomInPressed, E::ZoomInReleased, E::ZoomOutPressed,
        E::ZoomOutReleased},
       {"Close 1.8.1", "Open 1.8.1014"},
       3,
       1},
      {"a repeated first key starts the sequence again",
       3,
       1,
       {E::ZoomOutPressed, E::ZoomOutPressed, E::ZoomInPressed, E::ZoomOutPressed},
       {"Close 1.8.1", "Open 1.8.1014"},
       3,
       1},
      {"another key between starts the count again",
       3,
       1,
       {E::ZoomOutPressed, E::ZoomInPressed, E::UpPressed, E::UpReleased, E::ZoomOutPressed, E::ZoomInPressed},
       {"Layout 3 0"},
       3,
       0},
      {"a refused key between starts the count again too",
       3,
       1,
       {E::ZoomOutPressed, E::ZoomInPressed, E::WptPressed, E::WptReleased, E::ZoomOutPressed},
       {"Refuse"},
       3,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeModes(store_);  // the pages last shown, as the cases expect them
    show(c.mode, c.page);
    SharedHandle<PagesSelector> selector = open();
    ASSERT_TRUE(selector);
    manager_.take();
    for (std::uint32_t event : c.events) selector->dispatch(event);
    EXPECT_THAT(requests(), ElementsAreArray(c.expected));
    EXPECT_EQ(selector->mode()->id, c.endMode);
    EXPECT_EQ(selector->page()->id, c.endPage);
  }
  EXPECT_THAT(services_.log, ElementsAre("menu 0"));
}

TEST_F(PagesSelectorTest, AStaleLastShownPageSelectsTheModesFirstPage) {
  store_.setGroupValue(4, 7);  // page 7 of the Flasher mode was deleted
  store_.setGroupValue(5, 1);  // and page 1 of the Log mode
  show(5, 1);
  SharedHandle<PagesSelector> selector = open();
  ASSERT_TRUE(selector);
  EXPECT_EQ(selector->page()->id, 0u);
  manager_.take();
  selector->dispatch(E::LeftPressed);
  EXPECT_THAT(requests(), ElementsAre("Layout 4 0"));
}

// A mode of one page among several modes: the tabs, the one page's row and no page panel (the
// panel and its joins to the tab are only for a list of pages). Drawn over a blank screen and
// compared exactly with tests/pages/golden/pages_selector_single_page.png (R50_UPDATE_GOLDEN=1
// writes it again; the new picture always goes to the test's temporary folder).
TEST_F(PagesSelectorTest, AModeOfOnePageDrawsTabsAndItsRowWithoutAPanel) {
  lcd_.setBacklight(1);
  show(4, 0);
  SharedHandle<PagesSelector> selector = open();
  ASSERT_TRUE(selector);
  selector->dispatch(E::PaintNormal);
  ASSERT_EQ(registry_.presentSurface(screen_), 0u);
  const std::string path = ::testing::TempDir() + "/pages_selector_single_page.png";
  std::string error;
  ASSERT_TRUE(lcd_.writePng(path, &error)) << error;
  std::printf("pages selector: %s\n", path.c_str());
  expectGoldenPicture(R50_PAGES_GOLDEN_DIR, path, "pages_selector_single_page.png");
}

// The hint is wrapped into a box of at most 154 pixels: in every language it breaks only between
// words and fits on the screen below the selector of the unit's Sonar mode (four pages).
TEST_F(PagesSelectorTest, TheHintFitsItsBoxBelowTheSelectorInEveryLanguage) {
  const int top = 68 + 4 * 19 + 38 + PagesSelector::kHintGap;
  for (int language = 0; language < kLanguageCount; ++language) {
    SCOPED_TRACE(language);
    const String hint = strings::kPaneSwitchHint.text(language);
    String wrapped;
    TextSize size;
    ASSERT_EQ(registry_.wrapText(11, hint, 154, wrapped, size), 0u);
    EXPECT_LE(size.width, 154);
    EXPECT_LE(top + size.height + 6, 320) << "the box would be pushed up over the selector";
    // The same characters, a line break only where a space was.
    auto codes = [](const String& text) {
      std::string out;
      for (TextCell cell : text.cells()) out += cell.code == '\n' ? ' ' : static_cast<char>(cell.code);
      return out;
    };
    EXPECT_EQ(codes(wrapped), codes(hint)) << "a word was cut";
  }
}

// The selector over the real group manager: each step shows the page behind it and leaves it
// stored as the mode's last shown page, so that coming back to a mode finds the page left there.
TEST(PagesSelectorOverTheManager, EveryStepShowsThePageAndStoresIt) {
  ManagerRig rig;
  storeModes(dataStorage());
  // The dialogs are the unit's (the selector, and no service page yet); the pages logging fakes.
  struct Windows final : WindowMaker {
    Windows(FakeFactory& fakes, WindowFactory& unit) : fakes_(fakes), unit_(unit) {}
    std::uint32_t make(const WindowIdentity& identity, const WindowPlace& place, QueueId owner,
                       SharedHandle<ManagedWindow>& window) override {
      if (identity.category == 1) return unit_.make(identity, place, owner, window);
      return fakes_.make(identity, place, owner, window);
    }
    FakeFactory& fakes_;
    WindowFactory& unit_;
  };
  WindowTable table(dataStorage(), *rig.registry, false);
  auto unit = std::make_unique<WindowFactory>(table, unitWindowClasses());
  unit->setPorts(devicePorts());
  Windows windows(rig.factory, *unit);
  GroupManager::Ports ports = rig.ports();
  ports.modes = &modeServer();
  ports.windows = &windows;
  rig.manager->setPorts(ports);
  rig.startInterface();
  ASSERT_TRUE(rig.manager->started());
  unit->setCanvas(makeShared<Canvas>(rig.manager->screen(), rig.registry.get()));
  EXPECT_EQ(modeServer().modeCount(), 4) << "filled at start-up";
  EXPECT_EQ(rig.manager->layoutPage(), 1);

  auto tap = [&rig](KeyCode key) {
    rig.key(true, key);
    rig.key(false, key);
  };
  auto stored = [](int mode) {
    std::int32_t page = -1;
    dataStorage().groupValue(mode, page);
    return page;
  };
  rig.sender().openWindow(kSelector);
  rig.pump();
  ASSERT_EQ(rig.manager->overlayCount(), 1);

  tap(KeyDown);
  EXPECT_EQ(rig.manager->layoutMode(), 3);
  EXPECT_EQ(rig.manager->layoutPage(), 3);
  EXPECT_EQ(rig.manager->paneCount(), 2) << "the two panes of page 3 behind the selector";
  EXPECT_EQ(stored(3), 3);

  tap(KeyRight);
  EXPECT_EQ(rig.manager->layoutMode(), 4);
  EXPECT_EQ(rig.manager->layoutPage(), 0);
  EXPECT_EQ(dataStorage().currentGroup(), 4);
  EXPECT_EQ(stored(4), 0);

  tap(KeyLeft);
  EXPECT_EQ(rig.manager->layoutMode(), 3);
  EXPECT_EQ(rig.manager->layoutPage(), 3) << "back on the page last shown in the Sonar mode";
  EXPECT_EQ(rig.manager->overlayCount(), 1) << "the selector stays open through the steps";

  // PAGES on the two-pane page: the selector closes and the second pane is selected.
  const std::int16_t before = rig.manager->selectedPane();
  tap(KeyPages);
  EXPECT_EQ(rig.manager->overlayCount(), 0);
  EXPECT_NE(rig.manager->selectedPane(), before);

  // The service sequence closes the selector and asks for the service page, which this unit
  // does not have: nothing opens, and the page stays as it was.
  rig.sender().openWindow(kSelector);
  rig.pump();
  ASSERT_EQ(rig.manager->overlayCount(), 1);
  for (KeyCode key : PagesSelector::kServiceKeys) tap(key);
  EXPECT_EQ(rig.manager->overlayCount(), 0);
  EXPECT_EQ(rig.manager->layoutMode(), 3);
  EXPECT_EQ(rig.manager->layoutPage(), 3);
  rig.manager.reset();
  modeServer().resetModes();
}

}  // namespace
}  // namespace r50::test

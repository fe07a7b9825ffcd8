// The group manager's windows, screen and start-up in virtual time, with fake windows that log
// the events they receive.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "kernel/StartMode.h"
#include "servers/WindowIds.h"
#include "tests/servers/GroupManagerHarness.h"

namespace r50::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The "Digital Data" page: two data boxes stacked on the left, the chart on the right.
void storeDigitalData() {
  ManagerRig::storeSonarMode(1001);
  // Pane order gives the selection index used by the Windows tests: 1005 is pane 0, 2001 pane 1
  // and 1000 pane 2. The two left boxes are 90 wide and 160 high each, so together with the
  // 230-wide chart at x 90 they fill 320 by 320 with no gap.
  ManagerRig::storePage(3, 3,
                        {ManagerRig::pane(1005, 0, 0, 90, 160), ManagerRig::pane(2001, 0, 160, 90, 160),
                         ManagerRig::pane(1000, 90, 0, 230, 320)});
}

TEST(GroupManagerStartup, ANewUnitShowsTheFirstPageOfTheSonarModeOnceTheStoreAndModeServerArePresent) {
  ManagerRig rig;
  ManagerRig::storeSonarMode(1001);
  ASSERT_EQ(dataStorage().currentGroup(), -1) << "a new unit: no mode shown yet";
  // The store alone does not start the interface; start-up waits for both notices, in either
  // order.
  rig.notify(DataStorageId);
  EXPECT_FALSE(rig.manager->started()) << "the mode server is not there yet";
  EXPECT_THAT(rig.log.with("provider:"), IsEmpty());
  rig.notify(ModeServerId);
  // A second notice of the same server must not start again; the provider lines checked next would
  // then appear twice.
  rig.notify(ModeServerId);
  EXPECT_THAT(rig.log.with("provider:"), ElementsAre("10@0", "6@0", "11@0")) << "told once, in this order";
  ASSERT_TRUE(rig.manager->started());
  EXPECT_EQ(rig.manager->layoutMode(), 3);
  EXPECT_EQ(rig.manager->layoutPage(), 0);
  EXPECT_EQ(rig.registry->getLight(), 1);
  EXPECT_THAT(rig.log.with("1001:"), ElementsAre("0@0", "39@0", "31@0"))
      << "activated, told to read its settings (the store is new), then drawn";
  EXPECT_THAT(rig.log.with("present"), ElementsAre("@0"));
  // Starting writes the mode shown back to the store as the current group, with page 0 as its
  // value.
  EXPECT_EQ(dataStorage().currentGroup(), 3);
  std::int32_t page = -1;
  dataStorage().groupValue(3, page);
  EXPECT_EQ(page, 0);
}

TEST(GroupManagerStartup, TestModesShowTheirScreensAndTheTestPageLeavesTheStoredPageAlone) {
  struct Case {
    std::int32_t mode;
    std::int32_t layoutMode;
    std::uint32_t overlayId;
  };
  // Each case gives the layout mode the start mode must show and the id of the single category-1
  // overlay it must open, with 0 meaning none. FactoryTest shows mode 6, whose page is stored just
  // below.
  for (const Case c : {Case{StartMode::FactoryTest, 6, 0}, Case{StartMode::LcdTest, 3, 14},
                        Case{StartMode::TuningTest, 3, 1015}}) {
    // A fresh rig per case, so one start mode's windows and timers never reach the next case.
    ManagerRig rig;
    storeDigitalData();
    // Mode 6 needs a stored page, or the factory test would have nothing to show.
    ManagerRig::storePage(6, 0, {ManagerRig::pane(1)});
    dataStorage().setCurrentGroup(3);
    // Page 3 is stored as current so that the checks at the end can see that no test start
    // overwrote it.
    dataStorage().setGroupValue(3, 3);
    rig.manager->setStartMode(c.mode);
    rig.startInterface();
    EXPECT_EQ(rig.manager->layoutMode(), c.layoutMode) << "mode " << c.mode;
    if (c.overlayId != 0) {
      ASSERT_EQ(rig.manager->overlayCount(), 1);
      EXPECT_EQ(rig.manager->overlay(0).identity, (WindowIdentity{1, 8, c.overlayId}));
    } else {
      EXPECT_EQ(rig.manager->overlayCount(), 0);
    }
    std::int32_t page = -1;
    dataStorage().groupValue(3, page);
    EXPECT_EQ(dataStorage().currentGroup(), 3) << "mode " << c.mode;
    EXPECT_EQ(page, 3) << "mode " << c.mode;
  }
}

TEST(GroupManagerStartup, ChangingTheLanguageRestoresTheDefaultsAndStartsTheInterfaceAgain) {
  ManagerRig rig;
  ManagerRig::storeSonarMode(1001);
  rig.startInterface();
  // Only what the language change causes is logged from here on.
  rig.log.lines.clear();
  // The stored record is written before the message that announces it, so a restart that reads the
  // store sees the new language.
  dataStorage().store(GroupManager::kLanguageRecord, 0, reinterpret_cast<const std::uint8_t*>("\x02\0\0\0"), 4);
  rig.sender().setLanguage(2);
  rig.pump();
  EXPECT_EQ(rig.manager->language(), 2u);
  EXPECT_THAT(rig.log.lines, Contains("menus:close@0"));
  EXPECT_THAT(rig.log.lines, Contains("defaults:rebuild@0"));
  // The page is made again, in the new language: the old window is done with, a new one shown.
  EXPECT_THAT(rig.log.with("1001:"), ElementsAre("deactivate@0", "0@0", "38@0", "31@0"));
  // One window made at the first start and one more for the restart; the old window is not reused.
  EXPECT_EQ(rig.factory.made, 2);
}

TEST(GroupManagerStartup, StoredSettingsSetTheKeySoundsAndPopupHelp) {
  ManagerRig rig;
  ManagerRig::storeSonarMode(1001);
  // The sound record is stored raw, six bytes long; only the three flags asserted below are
  // checked against it.
  const std::uint8_t sounds[6] = {1, 0, 0, 4, 0, 0};
  dataStorage().store(GroupManager::kSoundRecord, 0, sounds, sizeof sounds);
  const std::uint8_t popupHelp = 0;
  dataStorage().store(GroupManager::kPopupHelpRecord, 0, &popupHelp, 1);
  EXPECT_TRUE(rig.manager->popupHelpOn()) << "on until the stored settings are loaded";
  rig.startInterface();
  EXPECT_TRUE(rig.manager->keyClickOn());
  EXPECT_FALSE(rig.manager->refusalOn());
  EXPECT_FALSE(rig.manager->popupHelpOn());
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    storeDigitalData();
    dataStorage().setCurrentGroup(3);
    dataStorage().setGroupValue(3, 3);
    rig.startInterface();
    ASSERT_EQ(rig.manager->paneCount(), 3);
    // Start-up turns the light on, as the first start-up test shows; setting it to 0 lets an
    // alarm's change to 1, and its later restoring, be seen.
    rig.registry->setLight(0);
    rig.log.lines.clear();
  }
  // Identities from the bottom overlay to the top one, the order the tests compare against.
  std::vector<WindowIdentity> overlays() const {
    std::vector<WindowIdentity> ids;
    for (int i = 0; i < rig.manager->overlayCount(); ++i) ids.push_back(rig.manager->overlay(i).identity);
    return ids;
  }
  ManagerRig rig;
};

TEST_F(Windows, AnAlarmPopupStaysOnTopTurnsTheLightOnAndRestoresItWhenClosed) {
  // Category 1 is used for pages and dialogs and category 2 for alarms, the field the last-slot
  // test checks.
  const WindowIdentity screenPage{1, 8, 4}, soundsPage{1, 8, 5}, deepAlarm{2, 8, 0}, shallowAlarm{2, 8, 1};
  rig.sender().openWindow(screenPage);
  rig.sender().openWindow(deepAlarm);
  rig.pump();
  EXPECT_EQ(rig.registry->getLight(), 1);
  rig.sender().openWindow(soundsPage);
  rig.pump();
  EXPECT_THAT(overlays(), ElementsAre(screenPage, soundsPage, deepAlarm)) << "a dialog goes under the alarm";

  // The alarm takes EXIT only; the other keys reach the dialog under it.
  rig.log.lines.clear();
  // Each step is an offset from the current virtual time, a press flag and a key.
  rig.play({{0, true, KeyUp}, {0, false, KeyUp}, {0, true, KeyExit}, {0, false, KeyExit}});
  EXPECT_THAT(rig.log.with("5:"), Contains("1@0"));
  // The prefix "0:1" picks out the alarm's events that begin with 1: its press and its release of
  // EXIT.
  EXPECT_THAT(rig.log.with("0:1"), ElementsAre("1@0", "2@0")) << "EXIT to the alarm";

  rig.sender().openWindow(shallowAlarm);
  rig.pump();
  EXPECT_THAT(overlays(), ElementsAre(screenPage, soundsPage, shallowAlarm)) << "a new alarm replaces the old";
  // The replaced alarm, also id 0, is deactivated as it leaves.
  EXPECT_THAT(rig.log.with("0:"), Contains("deactivate@0"));
  EXPECT_EQ(rig.registry->getLight(), 1);
  rig.sender().closeWindow(shallowAlarm);
  rig.pump();
  EXPECT_EQ(rig.registry->getLight(), 0) << "the light as it was before the first alarm";
  EXPECT_THAT(overlays(), ElementsAre(screenPage, soundsPage));
}

TEST_F(Windows, KeysGoToTheTopOverlayThatTakesThemAndArrowsOnlyOverlaysPassTheRestToThePane) {
  rig.sender().openWindow({1, 8, 4});
  rig.sender().openWindow({3, 8, 30});  // takes the arrows, ENT and EXIT only
  rig.pump();
  rig.log.lines.clear();
  // Each key takes 10 ms from press to release, so the five keys run from 0 to 50 ms. The overlay
  // logs the press and release of UP, ENT and EXIT, and the selected pane those of MENU and
  // WAYPOINT.
  for (KeyCode key : {KeyUp, KeyEnter, KeyExit, KeyMenu, KeyWaypoint}) rig.play({{0, true, key}, {10, false, key}});
  EXPECT_THAT(rig.log.with("30:"), ElementsAre("1@0", "2@10", "9@10", "10@20", "11@20", "12@30"));
  EXPECT_THAT(rig.log.with("1005:"), ElementsAre("17@30", "18@40", "19@40", "20@50")) << "the selected pane";
  // Page 4 lies under overlay 30, so none of these keys reaches it.
  EXPECT_THAT(rig.log.with("4:"), IsEmpty());

  // An overlay told not to take keys lets them through; SendKey delivers like a key.
  rig.sender().setWindowKeys({3, 8, 30}, false);
  rig.sender().sendKey(WindowEvent::DownPressed);
  // With every overlay set not to take keys, the next key passes page 4 as well and reaches the
  // selected pane.
  rig.sender().setAllWindowKeys(false);
  rig.sender().sendKey(WindowEvent::LeftPressed);
  rig.pump();
  EXPECT_THAT(rig.log.lines, Contains("4:3@50"));
  EXPECT_THAT(rig.log.lines, Contains("1005:5@50"));
  EXPECT_THAT(rig.log.lines, Not(Contains("30:3@50")));
}

TEST_F(Windows, AWindowOpenedByAnotherWindowGoesOnTopButUnderAnAlarm) {
  auto child = [&](std::uint32_t id) {
    // Each child is a fake window logging to the same log and using the manager's queue, as
    // windows opened from inside would.
    return SharedHandle<ManagedWindow>(new FakeWindow(rig.log, {1, 8, id}, rig.managerQueue, {}));
  };
  rig.sender().openWindow({1, 8, 4});
  rig.sender().windowOpened({1, 8, 60}, child(60), true);
  rig.pump();
  EXPECT_THAT(overlays(), ElementsAre(WindowIdentity{1, 8, 4}, WindowIdentity{1, 8, 60}));
  EXPECT_THAT(rig.log.with("60:"), ElementsAre("0@0", "30@0")) << "activated and drawn on top";
  EXPECT_THAT(rig.log.with("1005:"), Contains("37@0")) << "it covers the panes";

  rig.sender().openWindow({2, 8, 0});
  // Opened after the alarm, yet placed under it, as the check below shows.
  rig.sender().windowOpened({1, 8, 61}, child(61), false);
  rig.pump();
  EXPECT_THAT(overlays(), ElementsAre(WindowIdentity{1, 8, 4}, WindowIdentity{1, 8, 60}, WindowIdentity{1, 8, 61},
                                      WindowIdentity{2, 8, 0}));
}

TEST_F(Windows, ClosedWindowsAreDeactivatedAndForgottenAndUnknownOnesChangeNothing) {
  rig.sender().openWindow({1, 8, 4});
  rig.sender().openWindow({9, 8, 99});  // no window class
  // Id 77 was never opened, so this close has nothing to remove.
  rig.sender().closeWindow({1, 8, 77});
  rig.pump();
  EXPECT_EQ(rig.manager->overlayCount(), 1);
  rig.sender().closeAllWindows();
  rig.pump();
  EXPECT_EQ(rig.manager->overlayCount(), 0);
  // The page is activated and drawn on opening, then deactivated by the close of all windows.
  EXPECT_THAT(rig.log.with("4:"), ElementsAre("0@0", "30@0", "deactivate@0"));
}

TEST_F(Windows, TheLastOverlaySlotIsKeptForAnAlarm) {
  // Twenty requests are at least as many as the free slots, so the count shows the cap rather than
  // the number opened.
  for (std::uint32_t id = 100; id < 120; ++id) rig.sender().openWindow({1, 8, id});
  rig.pump();
  EXPECT_EQ(rig.manager->overlayCount(), GroupManager::kMaxOverlays - 1);
  rig.sender().openWindow({2, 8, 0});
  rig.pump();
  EXPECT_EQ(rig.manager->overlayCount(), GroupManager::kMaxOverlays);
  // The alarm takes the top slot that the other windows could not fill.
  EXPECT_EQ(rig.manager->overlay(GroupManager::kMaxOverlays - 1).identity.category, 2u);
}

TEST_F(Windows, PanesAreDrawnUnselectedSelectedCoveredOrSuspended) {
  // Pane 0 (the depth box) is selected.
  rig.sender().requestRedraw(0);
  rig.pump();
  // Panes draw in stored order with the selected one first, then the screen is presented once.
  EXPECT_THAT(rig.log.lines, ElementsAre("1005:30@0", "2001:29@0", "1000:29@0", "present@0"));

  rig.log.lines.clear();
  rig.sender().openWindow({1, 8, 0});  // the menu: not full screen
  rig.pump();
  EXPECT_THAT(rig.log.lines, ElementsAre("0:0@0", "1005:32@0", "2001:29@0", "1000:29@0", "0:30@0", "present@0"));

  rig.log.lines.clear();
  // The third flag for window id 4 is what the next line calls full screen; after it, all three
  // panes log the same event, as covered.
  rig.factory.behaviours[4] = {false, false, true};
  rig.sender().openWindow({1, 8, 4});  // a full-screen page over the menu
  rig.pump();
  EXPECT_THAT(rig.log.lines,
              ElementsAre("4:0@0", "1005:37@0", "2001:37@0", "1000:37@0", "4:30@0", "present@0"));
}

TEST_F(Windows, LowBatteryIsWrittenOverTheScreen) {
  rig.battery.low = true;
  rig.sender().requestRedraw(0);
  rig.pump();
  const SurfaceHandle& screen = rig.manager->screen();
  int dark = 0;
  for (int y = 2; y < 14; ++y) {
    // Counts pixels of index 0 in a strip 70 wide and 12 high at the top right; more than 20 of
    // those 840 pixels is taken as the text drawn there.
    for (int x = 250; x < 320; ++x) dark += screen->pixel(x, y) == 0 ? 1 : 0;
  }
  EXPECT_GT(dark, 20) << "the text's pixels in the top right corner";
}

TEST_F(Windows, ABurstOfRedrawRequestsGivesOneCompositionPer200Ms) {
  const std::uint32_t before = rig.manager->compositions();
  // Requests of reason 2 (the event generator's) at 0, 40, 100 and 180 ms.
  for (std::uint32_t at : {0u, 40u, 100u, 180u}) {
    rig.runUntil(at);
    rig.sender().requestRedraw(2);
    rig.pump();
  }
  EXPECT_EQ(rig.manager->compositions(), before);
  rig.runUntil(199);
  EXPECT_EQ(rig.manager->compositions(), before);
  // The first request came at 0, so the composition is due 200 ms later, and the requests at 40,
  // 100 and 180 join it.
  rig.runUntil(200);
  EXPECT_EQ(rig.manager->compositions(), before + 1);
  // The first request after the composition at 200 comes at 220, so the next is due at 420, with
  // 300 and 390 joining it.
  for (std::uint32_t at : {220u, 300u, 390u}) {
    rig.runUntil(at);
    rig.sender().requestRedraw(2);
    rig.pump();
  }
  rig.runUntil(800);
  EXPECT_THAT(rig.log.with("present"), ElementsAre("@200", "@420"));
  // A request for now does not wait.
  rig.sender().requestRedraw(2);
  // A reason-0 request composes at once, at 800, instead of waiting 200 ms.
  rig.sender().requestRedraw(0);
  rig.pump();
  EXPECT_THAT(rig.log.with("present"), ElementsAre("@200", "@420", "@800"));
  EXPECT_EQ(rig.manager->redrawMode(), 2);
  // The immediate composition also answers the pending reason-2 request, so nothing is left
  // waiting, though the mode stays 2.
  EXPECT_FALSE(rig.manager->redrawRequested());
}

TEST_F(Windows, PaneSelectionMovesToTheNearestPaneAndStoresTheChoice) {
  rig.sender().openWindow({1, 8, 0});
  // Starting to select with the menu open closes the menu first.
  rig.sender().selectPane();
  rig.pump();
  EXPECT_EQ(rig.manager->overlayCount(), 0) << "the menu closes";
  ASSERT_TRUE(rig.manager->selecting());
  EXPECT_EQ(rig.manager->selectedPane(), 0);
  EXPECT_THAT(rig.log.with("1005:36"), ElementsAre("@0"));
  // Selection starts at 0 ms, so this blink event comes 500 ms later.
  rig.runUntil(500);
  EXPECT_THAT(rig.log.with("1005:35"), ElementsAre("@500")) << "it blinks";

  rig.log.lines.clear();
  struct Move {
    KeyCode key;
    std::int16_t selected;
  };
  // Panes: 0 the depth box (0, 0), 1 the data box under it (0, 160), 2 the chart (90, 0). A
  // move goes along the row or the column only.
  for (const Move move : {Move{KeyDown, 1}, Move{KeyDown, 1}, Move{KeyRight, 1}, Move{KeyUp, 0},
                          Move{KeyRight, 2}, Move{KeyLeft, 0}, Move{KeyRight, 2}}) {
    rig.play({{0, true, move.key}, {50, false, move.key}});
    EXPECT_EQ(rig.manager->selectedPane(), move.selected) << "after key " << move.key << " at " << rig.log.now;
  }
  EXPECT_THAT(rig.log.with("sound:refusal"), ElementsAre("@550", "@600")) << "nothing below, nothing right";
  EXPECT_THAT(rig.log.with("1005:"), Not(Contains("3@500"))) << "the arrows move the selection, not the page";

  rig.play({{0, true, KeyEnter}, {50, false, KeyEnter}});
  EXPECT_FALSE(rig.manager->selecting());
  EXPECT_EQ(rig.manager->selectedPane(), 2);
  std::uint16_t stored = 0;
  // Attribute A of the shown page holds the index of the chosen pane.
  dataStorage().itemAttributeA(3, 3, stored);
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(rig.timers.armed(), 1u) << "the blink stopped: only the inactivity timer is left";
}

TEST_F(Windows, PaneSelectionOverASinglePaneEndsAtOnce) {
  ManagerRig::storePage(3, 1, {ManagerRig::pane(1003)});
  // Showing page 1 of mode 3, whose only pane is 1003.
  rig.sender().setLayout(3, 1);
  rig.sender().selectPane();
  rig.pump();
  EXPECT_FALSE(rig.manager->selecting());
  EXPECT_EQ(rig.manager->selectedPane(), 0);
  rig.log.lines.clear();
  rig.play({{0, true, KeyUp}});
  EXPECT_THAT(rig.log.with("1003:1"), ElementsAre("@0")) << "keys go to the page again";
}

TEST_F(Windows, CustomizingStartsAtThePaneOfTheWindowAndExitRestoresTheSelection) {
  rig.sender().nextPane();
  rig.pump();
  // One step from pane 0 selects pane 1, the selection that EXIT later restores.
  ASSERT_EQ(rig.manager->selectedPane(), 1);
  // Only the two data boxes can be customized; the chart cannot.
  const ManagedWindow* depthBox = rig.manager->pane(0).window.get();
  // Customizing begins at the pane holding this window, pane 0, not at the pane selected.
  rig.sender().selectPaneToCustomize(depthBox);
  rig.pump();
  ASSERT_TRUE(rig.manager->selecting());
  EXPECT_EQ(rig.manager->selectedPane(), 0);
  rig.play({{0, true, KeyRight}, {50, false, KeyRight}});
  EXPECT_EQ(rig.manager->selectedPane(), 0) << "the chart cannot be chosen";
  rig.play({{0, true, KeyExit}, {50, false, KeyExit}});
  EXPECT_FALSE(rig.manager->selecting());
  EXPECT_EQ(rig.manager->selectedPane(), 1);

  rig.sender().selectPaneToCustomize(depthBox);
  rig.pump();
  // DOWN moves to the lower data box and ENT chooses it, which opens the customize dialog as the
  // only overlay.
  rig.play({{0, true, KeyDown}, {50, false, KeyDown}, {100, true, KeyEnter}, {150, false, KeyEnter}});
  EXPECT_EQ(rig.manager->selectedPane(), 1);
  ASSERT_EQ(rig.manager->overlayCount(), 1);
  EXPECT_EQ(rig.manager->overlay(0).identity, WindowIds::CustomizeDialog);
}

TEST_F(Windows, NextPaneStepsOverThePanesAndRebuildsThePageMenu) {
  rig.sender().nextPane();
  rig.sender().nextPane();
  rig.sender().nextPane();
  rig.pump();
  // Three steps from pane 0 pass panes 1 and 2 and wrap back to 0.
  EXPECT_EQ(rig.manager->selectedPane(), 0);
  // Each step rebuilds the page menu, so the same item is added once per step.
  EXPECT_THAT(rig.log.with("menus:add"), ElementsAre(" 7 32767@0", " 7 32767@0", " 7 32767@0"));
  EXPECT_THAT(rig.log.with("2001:38"), ElementsAre("@0"));
  EXPECT_THAT(rig.log.with("1000:38"), ElementsAre("@0"));
}

TEST_F(Windows, RefreshAllHasEveryWindowReadItsSettingsAgainBeforeTheNextComposition) {
  rig.sender().openWindow({1, 8, 4});
  rig.pump();
  rig.log.lines.clear();
  rig.sender().refreshAll();
  rig.pump();
  // Both the pane and the overlay reread their settings, and a single composition follows at once.
  EXPECT_THAT(rig.log.with("1005:39"), ElementsAre("@0"));
  EXPECT_THAT(rig.log.with("4:39"), ElementsAre("@0"));
  EXPECT_THAT(rig.log.with("present"), ElementsAre("@0"));
}

}  // namespace
}  // namespace r50::test

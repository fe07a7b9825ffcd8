// The software update screen {0, 8, 2}, made through the unit's window factory with fake events
// and menu ports (no running device): its pictures in progress, after a failed check and for
// another product's image, compared exactly with the golden pictures in tests/pages/golden
// (R50_UPDATE_GOLDEN=1 writes them again; the new pictures always go to the test's temporary
// folder), its status line in every state and language, what it asks for when it comes up, and
// the keys it takes away from the unit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/SoftwareUpdateStrings.h"
#include "host/lcd/LcdImage.h"
#include "pages/system/SoftwareUpdatePage.h"
#include "servers/MenuPort.h"
#include "servers/WindowEvent.h"
#include "servers/WindowIds.h"
#include "services/EventGeneratorMessages.h"
#include "services/EventsPort.h"
#include "storage/DataStorage.h"
#include "tests/support/GoldenPicture.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/WindowFactory.h"
#include "ui/WindowTable.h"
#include "ui/controls/ProgressBar.h"
#include "unit/WindowClasses.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::IsEmpty;
namespace E = WindowEvent;

std::string markup(const String& text) { return text.toMarkup().data(); }

UpdateStatus inProgress(std::uint32_t done, std::uint32_t total) {
  return {1, total, done, 0, kUnitProductFamily, kUnitProductModel};
}
UpdateStatus failedCheck(std::uint32_t total) { return {0, total, total, 0, kUnitProductFamily, kUnitProductModel}; }
UpdateStatus otherProduct(std::uint8_t family, std::uint8_t model) { return {0, 0, 0, 1, family, model}; }

class SoftwareUpdatePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lcd_.setBacklight(1);
    table_.providerPresent(10);
    ASSERT_EQ(registry_.createSurface(320, 320, false, SurfaceScreen, screen_), 0u);
    canvas_ = makeShared<Canvas>(screen_, &registry_);
    factory_.setCanvas(canvas_);
  }

  // The screen as the group manager makes it for page (7, 0): through the unit's factory, then
  // activated. With `withPorts` false it is handed no ports at all.
  SharedHandle<SoftwareUpdatePage> open(bool withPorts = true, std::uint32_t language = 0) {
    ScreenPorts ports;
    if (withPorts) {
      ports = servers_.ports();
    }
    factory_.setPorts(ports);
    factory_.setLanguage(language);
    SharedHandle<ManagedWindow> made;
    EXPECT_EQ(factory_.make(WindowIds::SoftwareUpdate, WindowPlace{}, manager_.id(), made), 0u);
    SharedHandle<SoftwareUpdatePage> page(dynamic_cast<SoftwareUpdatePage*>(made.get()));
    if (page) page->dispatch(E::Activate);
    return page;
  }

  // Paints the screen as the group manager does and writes the LCD to the temporary folder.
  std::string picture(SoftwareUpdatePage& page, const std::string& name) {
    page.dispatch(E::PaintNormal);
    EXPECT_EQ(registry_.presentSurface(screen_), 0u);
    const std::string path = ::testing::TempDir() + "/" + name;
    std::string error;
    EXPECT_TRUE(lcd_.writePng(path, &error)) << error;
    std::printf("software update screen: %s\n", path.c_str());
    return path;
  }

  lcd::LcdImage lcd_;
  GraphicsRegistry registry_{&lcd_};
  DataStorage store_;
  WindowTable table_{store_, registry_};
  FakeServers servers_;
  SurfaceHandle screen_;
  SharedHandle<Canvas> canvas_;
  RequestLog manager_;
  // Outlives the windows it makes: they lock its window lock.
  WindowFactory factory_{table_, unitWindowClasses()};
};

TEST_F(SoftwareUpdatePageTest, EachStatusDrawsAsItsGoldenPicture) {
  const struct {
    const char* golden;
    UpdateStatus status;
  } cases[] = {
      {"software_update_half.png", inProgress(1501, 3002)},
      {"software_update_crc_failed.png", failedCheck(3002)},
      {"software_update_wrong_product.png", otherProduct(3, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    servers_.events.update = c.status;
    SharedHandle<SoftwareUpdatePage> page = open();
    ASSERT_TRUE(page);
    expectGoldenPicture(R50_PAGES_GOLDEN_DIR, picture(*page, c.golden), c.golden);
  }
}

// The screen reads the status at every paint: a status that changed shows at the next one, and
// the bar follows the share of the block only while it arrives.
TEST_F(SoftwareUpdatePageTest, EveryPaintShowsTheStatusAsItIsThen) {
  servers_.events.update = inProgress(0, 3002);
  SharedHandle<SoftwareUpdatePage> page = open();
  ASSERT_TRUE(page);
  auto* bar = dynamic_cast<ProgressBar*>(page->control(SoftwareUpdatePage::kBarSlot));
  ASSERT_NE(bar, nullptr);
  const struct {
    UpdateStatus status;
    std::int16_t percent;
  } steps[] = {
      {inProgress(0, 3002), 0},       {inProgress(1501, 3002), 50}, {inProgress(3002, 3002), 100},
      {failedCheck(3002), 0},         {inProgress(1, 0), 0},        {inProgress(4000000000u, 4000000000u), 100},
      {otherProduct(3, 1), 0},
  };
  std::vector<std::string> unchanged;
  for (const auto& step : steps) {
    servers_.events.update = step.status;
    page->dispatch(E::PaintNormal);
    EXPECT_EQ(bar->percent(), step.percent) << markup(SoftwareUpdatePage::statusText(step.status, 0));
  }
  EXPECT_THAT(manager_.take(), ElementsAre("code 5")) << "only the CloseAllWindows of its coming up";
}

TEST_F(SoftwareUpdatePageTest, TheStatusLineSaysHowTheLoadingStands) {
  const struct {
    UpdateStatus status;
    const char* text;
  } cases[] = {
      {UpdateStatus{}, "CRC Failed"},
      {inProgress(0, 0), "0/0"},
      {inProgress(1501, 3002), "1501/3002"},
      {inProgress(4294967295u, 4294967295u), "4294967295/4294967295"},
      {failedCheck(3002), "CRC Failed"},
      {otherProduct(3, 1), "Wrong product (3,1 != 2,47)"},
      {otherProduct(255, 0), "Wrong product (255,0 != 2,47)"},
      // In progress overrides a wrong product, and a wrong product a failed check.
      {UpdateStatus{1, 10, 4, 1, 3, 1}, "4/10"},
      {UpdateStatus{0, 10, 10, 1, 2, 48}, "Wrong product (2,48 != 2,47)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(markup(SoftwareUpdatePage::statusText(c.status, 0)), c.text);
  }
  // Each language words the two failures its own way and keeps the figures.
  for (int language = 1; language < kLanguageCount; ++language) {
    SCOPED_TRACE(language);
    EXPECT_TRUE(SoftwareUpdatePage::statusText(failedCheck(10), language) ==
                strings::kUpdateCrcFailed.text(language));
    String wrong = strings::kUpdateWrongProduct.text(language);
    wrong.append(String(" (3,1 != 2,47)"));
    EXPECT_TRUE(SoftwareUpdatePage::statusText(otherProduct(3, 1), language) == wrong);
  }
}

// Coming up, the screen clears the way for the loading: the menus and every other window close,
// and the event generator lets go of what it keeps. Nothing takes the focus.
TEST_F(SoftwareUpdatePageTest, ComingUpItClosesMenusAndWindowsAndFreesTheKeptRecords) {
  SharedHandle<SoftwareUpdatePage> page = open();
  ASSERT_TRUE(page);
  // It is told when the status changes, so it is repainted then.
  EXPECT_THAT(servers_.log, UnorderedElementsAre("close menus", "release kept records", "subscribe"));
  EXPECT_THAT(manager_.take(), ElementsAre("code 5"));
  EXPECT_EQ(page->focus(), -1);
  EXPECT_FALSE(page->singleInput());
  EXPECT_TRUE(page->fullScreen());
  EXPECT_EQ(markup(page->title()), "Software Update");
  EXPECT_TRUE(page->wantsEvent(EventUpdateStatus));
}

// Without ports (the unit that hands none) the screen still comes up and shows a status nobody
// has written: a failed check.
TEST_F(SoftwareUpdatePageTest, WithoutPortsItComesUpAndShowsAFailedCheck) {
  servers_.events.update = inProgress(1501, 3002);
  SharedHandle<SoftwareUpdatePage> page = open(false);
  ASSERT_TRUE(page);
  EXPECT_THAT(manager_.take(), ElementsAre("code 5"));
  EXPECT_THAT(servers_.log, IsEmpty());
  const std::string path = picture(*page, "software_update_no_ports.png");
  const DecodedPng expected = decodePng(readWholeFile(std::string(R50_PAGES_GOLDEN_DIR) + "/software_update_crc_failed.png"));
  const DecodedPng actual = decodePng(readWholeFile(path));
  ASSERT_TRUE(expected.ok && actual.ok);
  EXPECT_TRUE(actual.rows == expected.rows) << "look at " << path;
}

// Every key but WPT and PWR is refused when it goes down, once however long it is held, and its
// release does nothing; WPT and PWR do what they do on every page.
TEST_F(SoftwareUpdatePageTest, ItRefusesEveryKeyButWaypointAndPower) {
  SharedHandle<SoftwareUpdatePage> page = open();
  ASSERT_TRUE(page);
  manager_.take();
  for (const std::uint32_t press : {E::UpPressed, E::DownPressed, E::LeftPressed, E::RightPressed, E::EntPressed,
                                    E::ExitPressed, E::PagesPressed, E::MenuPressed, E::ZoomInPressed,
                                    E::ZoomOutPressed, E::ZoomChordPressed, E::NoKeyPressed}) {
    SCOPED_TRACE(press);
    page->dispatch(press);
    page->dispatch(press);  // repeated while held
    EXPECT_THAT(manager_.take(), ElementsAre("Refuse"));
    page->dispatch(press + 1);
    EXPECT_THAT(manager_.take(), IsEmpty());
  }
  EXPECT_THAT(servers_.log, UnorderedElementsAre("close menus", "release kept records", "subscribe"))
      << "MENU opened nothing";
  page->dispatch(E::WptPressed);
  page->dispatch(E::WptReleased);
  EXPECT_THAT(manager_.take(), ElementsAre("Open 1.8.1010"));
  page->dispatch(E::PowerPressed);
  page->dispatch(E::PowerReleased);
  EXPECT_THAT(manager_.take(), IsEmpty());
  EXPECT_FALSE(page->closeRequested());
}

}  // namespace
}  // namespace r50::test

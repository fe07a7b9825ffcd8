// The alarm pop-up over a blank screen, made through the unit's window factory for {2, 8, 0}
// from the device's alarm list: the picture of "Demo Mode" compared exactly with the golden
// tests/pages/golden/alarm_popup.png (R50_UPDATE_GOLDEN=1 writes it again; the new picture always
// goes to the test's temporary folder), the window's size for a wrapped text, and what closing it
// does to the alarm it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "graphics/TextMeasure.h"
#include "host/lcd/LcdImage.h"
#include "services/AlarmTypes.h"
#include "services/Alarms.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"
#include "tests/support/GoldenPicture.h"
#include "tests/ui/WindowTestSupport.h"
#include "pages/system/AlarmPopup.h"
#include "servers/WindowEvent.h"
#include "ui/WindowFactory.h"
#include "ui/WindowTable.h"
#include "unit/WindowClasses.h"

namespace r50::test {
namespace {

class AlarmPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lcd_.setBacklight(1);
    table_.providerPresent(10);
    ScreenPorts ports;
    ports.alarms = &alarms();
    factory_.setPorts(ports);
    ASSERT_EQ(registry_.createSurface(320, 320, false, SurfaceScreen, screen_), 0u);
    canvas_ = makeShared<Canvas>(screen_, &registry_);
    dataStorage().remove(SettingsRecord::Language);
    clearAll();
  }
  void TearDown() override { clearAll(); }

  static void clearAll() {
    for (std::uint32_t type = 0; type < 10; ++type) alarms().clear(type);
  }

  // The pop-up as the group manager makes it: through the unit's factory, then activated.
  SharedHandle<AlarmPopup> open() {
    factory_.setCanvas(canvas_);
    SharedHandle<ManagedWindow> made;
    EXPECT_EQ(factory_.make(WindowIds::AlarmPopup, WindowPlace{}, manager_.id(), made), 0u);
    SharedHandle<AlarmPopup> popup(dynamic_cast<AlarmPopup*>(made.get()));
    if (popup) popup->dispatch(WindowEvent::Activate);
    manager_.take();
    return popup;
  }

  lcd::LcdImage lcd_;
  GraphicsRegistry registry_{&lcd_};
  DataStorage store_;
  WindowTable table_{store_, registry_};
  SurfaceHandle screen_;
  SharedHandle<Canvas> canvas_;
  RequestLog manager_;
  // Outlives the windows it makes: they lock its window lock.
  WindowFactory factory_{table_, unitWindowClasses()};
};

TEST_F(AlarmPopupTest, DemoModeDrawsAsTheGoldenPicture) {
  alarms().raise(DemoModeAlarm);
  SharedHandle<AlarmPopup> popup = open();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(popup->laidOut());
  popup->dispatch(WindowEvent::PaintNormal);
  ASSERT_EQ(registry_.presentSurface(screen_), 0u);

  const std::string path = ::testing::TempDir() + "/alarm_popup.png";
  std::string error;
  ASSERT_TRUE(lcd_.writePng(path, &error)) << error;
  std::printf("alarm pop-up: %s\n", path.c_str());
  expectGoldenPicture(R50_PAGES_GOLDEN_DIR, path, "alarm_popup.png");
}

// The window fits the wrapped text: 25 pixels wider (at least 31 + 25) and 49 higher, centred.
TEST_F(AlarmPopupTest, TheWindowFitsTheWrappedTextAndIsCentred) {
  const BitmapFont& font = *fontOf(AlarmPopup::kTextFont);
  struct Case {
    std::uint32_t type;
    const char* extra;
  };
  for (const Case c : {Case{DemoModeAlarm, ""}, Case{CardFiveMinutesAlarm, ""}, Case{DeepAlarm, ""}}) {
    SCOPED_TRACE(c.type);
    clearAll();
    alarms().raise(c.type, String(c.extra));
    AlarmShown shown;
    ASSERT_TRUE(alarms().head(shown));
    const String wrapped = wrapText(font, shown.text, AlarmPopup::kWrapWidth);
    const TextSize size = measureText(font, wrapped);
    SharedHandle<AlarmPopup> popup = open();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->text() == wrapped);
    const Rect& f = popup->frame();
    const int width = f.x2 - f.x1 + 1, height = f.y2 - f.y1 + 1;
    EXPECT_EQ(width, std::max(size.width, 31) + 25);
    EXPECT_EQ(height, size.height + 49);
    EXPECT_LE(width, 221 + 25);
    EXPECT_EQ(f.x1, (320 - width) / 2);
    EXPECT_EQ(f.y1, (320 - height) / 2);
  }
}

// EXIT or ENT closes the pop-up and ends the alarm it shows, and only that one.
TEST_F(AlarmPopupTest, ClosingThePopUpEndsTheAlarmItShows) {
  for (const std::uint32_t key : {WindowEvent::ExitReleased, WindowEvent::EntReleased}) {
    SCOPED_TRACE(key);
    clearAll();
    alarms().raise(DeepAlarm);
    alarms().raise(ShallowAlarm);
    SharedHandle<AlarmPopup> popup = open();
    ASSERT_TRUE(popup);
    popup->dispatch(key - 1);  // pressing does nothing yet
    EXPECT_EQ(alarms().activeCount(), 2);
    popup->dispatch(key);
    EXPECT_EQ(manager_.take(), std::vector<std::string>{"Close 2.8.0"});
    std::uint32_t id = 0;
    std::uint16_t sequence = 0;
    ASSERT_EQ(alarms().activeCount(), 1);
    ASSERT_TRUE(alarms().activeAt(0, id, sequence));
    EXPECT_EQ(id, DeepAlarm);
    // A second release does not end the next alarm.
    popup->dispatch(key);
    EXPECT_EQ(alarms().activeCount(), 1);
  }
}

// A text that cannot be laid out (here: no screen to measure on) is not shown: the alarm ends
// and the window closes as soon as it is activated.
TEST_F(AlarmPopupTest, AnAlarmWhoseTextCannotBeLaidOutIsCleared) {
  alarms().raise(DemoModeAlarm);
  SharedHandle<ManagedWindow> made;
  ASSERT_EQ(factory_.make(WindowIds::AlarmPopup, WindowPlace{}, manager_.id(), made), 0u);
  EXPECT_EQ(alarms().activeCount(), 1);
  made->dispatch(WindowEvent::Activate);
  EXPECT_EQ(alarms().activeCount(), 0);
  EXPECT_EQ(manager_.take(), std::vector<std::string>{"Close 2.8.0"});
}

// Opened with no alarm left (the list emptied meanwhile), the pop-up only closes.
TEST_F(AlarmPopupTest, WithoutAnAlarmThePopUpCloses) {
  factory_.setCanvas(canvas_);
  SharedHandle<ManagedWindow> made;
  ASSERT_EQ(factory_.make(WindowIds::AlarmPopup, WindowPlace{}, manager_.id(), made), 0u);
  made->dispatch(WindowEvent::Activate);
  EXPECT_EQ(manager_.take(), std::vector<std::string>{"Close 2.8.0"});
}

}  // namespace
}  // namespace r50::test

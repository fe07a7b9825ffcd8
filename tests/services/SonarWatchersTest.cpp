// The pieces of the sonar watchers that decide without a running device: the automatic range's
// choice, the demo notice's schedule, and the stored forms of the watchers' settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/AutoRangeTable.h"
#include "services/DemoNotice.h"
#include "services/ResetOptions.h"
#include "services/WatcherSettings.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50 {
namespace {

// ---- Automatic range ----------------------------------------------------------------------------

// The engine range for a displayed one.
float engineBottom(float displayed, float unitFactor = 1.0f) {
  return displayed * AutoRangeTable::kEngineFactor / unitFactor;
}

TEST(AutoRange, TheUsableRangesEndAtOneThousandFeet) {
  const AutoRangeTable table;
  EXPECT_EQ(table.count(), 12);
  EXPECT_EQ(AutoRangeTable::kBottoms[0][static_cast<std::size_t>(table.count())], 1000);
}

struct RangeCase {
  const char* name;
  int unit;
  float top;
  float bottom;  // engine range
  float depthFeet;
  bool changes;
  float displayedAfter;  // when it changes
};

class AutoRangeCases : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AutoRangeCases, KeepTheDepthBetweenFourTenthsAndNineteenTwentiethsOfTheRange) {
  const RangeCase& c = GetParam();
  const AutoRangeTable table;
  RangeRecord current;
  current.rangeTop = c.top;
  current.rangeBottom = c.bottom;
  current.chartSpeed = 5;
  RangeRecord next;
  next.rangeBottom = -1.0f;
  ASSERT_EQ(table.adjust(current, c.unit, c.depthFeet, next), c.changes);
  if (!c.changes) return;
  const float f = AutoRangeTable::unitFactor(c.unit);
  EXPECT_EQ(next.rangeTop, 0.0f);
  EXPECT_FLOAT_EQ(next.rangeBottom, engineBottom(c.displayedAfter, f));
  // The rest of the record is kept.
  EXPECT_EQ(next.chartSpeed, 5);
  EXPECT_EQ(next.autoDepthRange, current.autoDepthRange);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoRangeCases,
    ::testing::Values(
        // The default range shows 100 feet.
        RangeCase{"HalfwayKeepsTheRange", 0, 0.0f, RangeRecord::kDefaultBottom, 50.0f, false, 0.0f},
        RangeCase{"AtFourTenthsKeeps", 0, 0.0f, RangeRecord::kDefaultBottom, 40.0f, false, 0.0f},
        RangeCase{"NearTheBottomGoesDeeper", 0, 0.0f, RangeRecord::kDefaultBottom, 97.0f, true, 150.0f},
        RangeCase{"ShallowGoesShallower", 0, 0.0f, RangeRecord::kDefaultBottom, 30.0f, true, 60.0f},
        // Several steps at once: the demo's first depth.
        RangeCase{"FifteenFeetShowsThirty", 0, 0.0f, RangeRecord::kDefaultBottom, 15.0f, true, 30.0f},
        RangeCase{"VeryDeepStopsAtTheLastUsable", 0, 0.0f, RangeRecord::kDefaultBottom, 5000.0f, true, 1000.0f},
        RangeCase{"VeryShallowStopsAtTheFirst", 0, 0.0f, RangeRecord::kDefaultBottom, 0.5f, true, 5.0f},
        // A range that does not start at the surface is always moved there and written.
        RangeCase{"ATopIsAlwaysReset", 0, 10.0f, 10.0f + RangeRecord::kDefaultBottom, 50.0f, true, 100.0f},
        // Fathoms: 100 ft shows as 16.7 fathoms; 30 ft = 5 fathoms. The steps go down from 20
        // only while 0.4 of the entry is deeper than the depth, so they stop at 10, not 8.
        RangeCase{"Fathoms", 1, 0.0f, RangeRecord::kDefaultBottom, 30.0f, true, 10.0f},
        // Metres: 100 ft = 30.48 m shown; 3 ft = 0.91 m fits 2 m.
        RangeCase{"Metres", 2, 0.0f, RangeRecord::kDefaultBottom, 3.0f, true, 2.0f},
        // Between 2 m and 5 m no entry holds 1.95 m: the choice ends, it does not swing.
        RangeCase{"MetresWithNoFittingEntry", 2, 0.0f, engineBottom(10.0f, 0.3048f), 1.95f / 0.3048f, true, 5.0f},
        // A unit the table does not know is feet.
        RangeCase{"UnknownUnitIsFeet", 7, 0.0f, RangeRecord::kDefaultBottom, 97.0f, true, 150.0f}),
    [](const ::testing::TestParamInfo<RangeCase>& param) { return std::string(param.param.name); });

// ---- Demo notice --------------------------------------------------------------------------------

struct NoticeEvent {
  int tick;
  bool restart;
  int layoutPage;  // -1: no switch
};

bool keyUsed = false;
bool takeKey() {
  const bool used = keyUsed;
  keyUsed = false;
  return used;
}

// Ticks the notice `ticks` times, pressing a key before `keyAtTick`, and notes what it asked for.
std::vector<NoticeEvent> runNotice(bool demoOn, int ticks, int keyAtTick = -1) {
  DemoNotice notice;
  std::vector<NoticeEvent> events;
  for (int tick = 1; tick <= ticks; ++tick) {
    if (tick == keyAtTick) keyUsed = true;
    const DemoNotice::Action action = notice.tick(demoOn, &takeKey);
    if (action.raiseNotice || action.restart || action.switchLayout) {
      EXPECT_TRUE(action.raiseNotice) << tick;
      if (action.switchLayout) {
        EXPECT_EQ(action.layoutMode, 3) << tick;
      }
      events.push_back({tick, action.restart, action.switchLayout ? action.layoutPage : -1});
    }
  }
  return events;
}

TEST(DemoNotice, AnUntouchedDemoUnitAlternatesLayoutsFromFourSecondsOnWithoutARestart) {
  const auto events = runNotice(true, 201 + 3 * 1500);
  ASSERT_EQ(events.size(), 4u);
  const int pages[] = {5, 0, 5, 0};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].tick, 201 + 1500 * static_cast<int>(i));
    EXPECT_FALSE(events[i].restart);
    EXPECT_EQ(events[i].layoutPage, pages[i]);
  }
}

TEST(DemoNotice, AfterAKeyTheFifthQuietNoticeRestartsAndTheSwitchingResumes) {
  // The key comes before the second notice.
  const auto events = runNotice(true, 201 + 7 * 1500, 1000);
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[0].layoutPage, 5);
  // Second notice: the key is seen; then four quiet notices without a switch.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(events[static_cast<std::size_t>(i)].layoutPage, -1) << i;
    EXPECT_FALSE(events[static_cast<std::size_t>(i)].restart) << i;
  }
  EXPECT_TRUE(events[6].restart);
  EXPECT_EQ(events[6].layoutPage, 0);
  EXPECT_FALSE(events[7].restart);
  EXPECT_EQ(events[7].layoutPage, 5);
}

TEST(DemoNotice, WithDemoModeOffNothingIsShownAndNoKeyIsTaken) {
  keyUsed = false;
  EXPECT_TRUE(runNotice(false, 40000, 100).empty());
  // The key press was left for whoever looks next.
  EXPECT_TRUE(keyUsed);
  keyUsed = false;
}

// ---- Stored forms -------------------------------------------------------------------------------

TEST(WatcherSettings, AlarmSettingsKeepTheirSwitchesInOneFlagsByte) {
  AlarmSettings settings;
  settings.deepEnabled = 1;
  settings.fishEnabled = 1;
  settings.shallowDepth = 6.5f;
  settings.deepDepth = 120.0f;
  settings.zoneUpper = 21.0f;
  settings.zoneLower = 44.0f;
  std::uint8_t bytes[AlarmSettings::kStoredBytes];
  encode(settings, bytes);
  EXPECT_EQ(bytes[0], 0x0A);
  // 6.5f little-endian.
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[4], 0x40);
  EXPECT_EQ(bytes[3], 0xD0);
  AlarmSettings back;
  ASSERT_TRUE(decode(bytes, sizeof bytes, back));
  EXPECT_EQ(back, settings);
  AlarmSettings untouched;
  EXPECT_FALSE(decode(bytes, sizeof bytes - 1, untouched));
  EXPECT_EQ(untouched, AlarmSettings{});
}

TEST(WatcherSettings, OffsetSettingsKeepANegativeCalibration) {
  const OffsetSettings settings{1.5f, -12};
  std::uint8_t bytes[OffsetSettings::kStoredBytes];
  encode(settings, bytes);
  EXPECT_EQ(bytes[4], 0xF4);
  EXPECT_EQ(bytes[5], 0xFF);
  OffsetSettings back;
  ASSERT_TRUE(decode(bytes, sizeof bytes, back));
  EXPECT_EQ(back, settings);
}

class StoredSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int id = 0; id < 200; ++id) dataStorage().remove(id);
  }
  void TearDown() override { SetUp(); }
  static void storeUnits(std::uint16_t depthUnit) {
    std::uint8_t bytes[32] = {};
    bytes[8] = static_cast<std::uint8_t>(depthUnit);
    bytes[9] = static_cast<std::uint8_t>(depthUnit >> 8);
    dataStorage().store(SettingsRecord::Units, 0, bytes, sizeof bytes);
  }
};

TEST_F(StoredSettings, MissingOrShortRecordsGiveTheDefaultsAndWriteThem) {
  const std::uint8_t shortRecord[3] = {1, 2, 3};
  dataStorage().store(AlarmSettingsRecord, 0, shortRecord, sizeof shortRecord);
  EXPECT_EQ(readAlarmSettings(), AlarmSettings{});
  EXPECT_EQ(readOffsetSettings(), OffsetSettings{});
  EXPECT_EQ(readTripDistance(), 0.0);
  EXPECT_EQ(readDemoMode(), 0);
  for (int id : {int(AlarmSettingsRecord), int(OffsetSettingsRecord), int(TripDistanceRecord), SettingsRecord::DemoMode}) {
    SharedArray<std::uint8_t> bytes;
    EXPECT_EQ(dataStorage().read(id, 0, bytes), StorageOk) << id;
  }
  storeTripDistance(12.25);
  EXPECT_EQ(readTripDistance(), 12.25);
}

TEST_F(StoredSettings, ADepthUnitTheTableDoesNotKnowCountsAsFeet) {
  EXPECT_EQ(readDepthUnit(), 0);
  for (std::uint16_t unit : {0, 1, 2}) {
    storeUnits(unit);
    EXPECT_EQ(readDepthUnit(), unit);
  }
  storeUnits(3);
  EXPECT_EQ(readDepthUnit(), 0);
  storeUnits(0xFFFF);
  EXPECT_EQ(readDepthUnit(), 0);
}

TEST(ResetOptions, RemovesTheOptionsAndKeepsTheUnitsOwnRecords) {
  std::string kept;
  for (int id = 0; id < 200; ++id) {
    if (!isResetRecord(id)) kept += std::to_string(id) + " ";
  }
  std::string expected = "0 25 33 34 35 36 85 86 ";
  for (int id = 90; id < 200; ++id) expected += std::to_string(id) + " ";
  EXPECT_EQ(kept, expected);
}

}  // namespace
}  // namespace r50

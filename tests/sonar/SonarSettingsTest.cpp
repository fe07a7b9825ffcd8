// The engine's settings records: their defaults, their stored form and what setting them does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/sonar/SonarEngineFixture.h"

namespace r50::test {
namespace {

using SonarSettings = SonarEngineFixture;

// Any failed read gives an empty vector, so an empty result stands for a missing record.
std::vector<std::uint8_t> stored(int record) {
  SharedArray<std::uint8_t> bytes;
  if (dataStorage().read(record, 0, bytes) != StorageOk) return {};
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(SonarSettings, ReadersFallBackToTheDefaultsWhenRecordsAreMissingOrShort) {
  for (bool shortRecords : {false, true}) {
    restart();
    // Each record is either removed or replaced by one byte, which is shorter than any record the
    // getters would accept.
    for (int record : {5, 6, 7, 8, 12, 16, 70, 72, 77}) {
      const std::uint8_t one = 9;
      dataStorage().remove(record);
      if (shortRecords) dataStorage().store(record, 0, &one, 1);
    }
    EXPECT_EQ(engine().getSonarOptions(), SonarOptions{});
    const ChartOptions chart = engine().getChartOptions();
    EXPECT_EQ(chart.tintmark, 32);
    EXPECT_EQ(chart.autoSensitivity, 1);
    EXPECT_EQ(chart.noiseRejection, 1u);
    EXPECT_EQ(chart.surfaceClarity, 0u);
    const RangeRecord range = engine().getRange();
    EXPECT_EQ(range, RangeRecord{});
    EXPECT_FLOAT_EQ(range.rangeBottom, 115.523468f);
    EXPECT_EQ(range.chartSpeed, 8);
    EXPECT_EQ(engine().getSimulator(), SimulatorRecord{});
    EXPECT_EQ(engine().getPalette(), 0u);
    EXPECT_EQ(engine().getDebugOptions(), DebugOptions{});
    EXPECT_EQ(engine().getTransducerMode(), 2u);
    EXPECT_EQ(engine().getSavedSensitivity().percent, 100);
  }
}

TEST_F(SonarSettings, TheRangeRecordIsStoredFieldByFieldLittleEndian) {
  RangeRecord range;
  range.chartRunning = 1;
  range.chartSpeed = 0x0105;
  range.rangeTop = 2.0f;
  range.rangeBottom = 60.0f;
  range.autoDepthRange = 0;
  range.pingSpeed = -1.0f;
  engine().setRange(range);
  const std::vector<std::uint8_t> bytes = stored(RangeRecordId);
  // The layout is 20 bytes: chartRunning in bytes 0–1, chartSpeed low byte first in bytes 2–3,
  // then four 4-byte values at offsets 4, 8, 12 and 16. memcpy reads them in the host's byte
  // order.
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0x05);
  EXPECT_EQ(bytes[3], 0x01);
  float top, bottom, speed;
  std::uint32_t autoRange;
  std::memcpy(&top, &bytes[4], 4);
  std::memcpy(&bottom, &bytes[8], 4);
  std::memcpy(&autoRange, &bytes[12], 4);
  std::memcpy(&speed, &bytes[16], 4);
  EXPECT_EQ(top, 2.0f);
  EXPECT_EQ(bottom, 60.0f);
  EXPECT_EQ(autoRange, 0u);
  EXPECT_EQ(speed, -1.0f);
  EXPECT_EQ(engine().getRange(), range);
}

TEST_F(SonarSettings, SelectingTheSecondFrequencyStoresTheOptionsAndStopsTheSonar) {
  engine().setSonarOptions(SonarOptions{1, 1, 1, 0});
  EXPECT_EQ(engine().getSonarOptions(), (SonarOptions{1, 1, 1, 0}));
  // The stored record keeps the second frequency, but the engine's copy has frequency 0 and fish
  // symbols off, and the chart stops running.
  EXPECT_EQ(engine().sonarOptions().frequencySelect, 0) << "the engine keeps its own copy";
  EXPECT_EQ(engine().sonarOptions().fishSymbols, 0);
  EXPECT_EQ(engine().range().chartRunning, 0);
  // With the first frequency, the options are taken whole.
  engine().setSonarOptions(SonarOptions{1, 0, 1, 1});
  EXPECT_EQ(engine().sonarOptions(), (SonarOptions{1, 0, 1, 1}));
  // "Fish Depths" forces surface clarity 3.
  EXPECT_EQ(engine().conditioner().pingHistory().surfaceClarityLevel(), 3);
}

TEST_F(SonarSettings, SwitchingTheSimulatorOffLeavesDemoModeOn) {
  engine().setSimulator(SimulatorRecord{0, -1, 1});
  EXPECT_TRUE(engine().demoSource().isActive());
  EXPECT_EQ(engine().getSimulator().on, 0) << "the record keeps what was asked for";
  // Demo mode stays on whatever the second field of the record holds.
  engine().setSimulator(SimulatorRecord{0, 3, 1});
  EXPECT_TRUE(engine().demoSource().isActive());
}

TEST_F(SonarSettings, AdjustingTheSensitivityReportsAndStoresItAtOnce) {
  engine().setChartOptions(ChartOptions{32, 0, 1, 0});  // manual sensitivity
  MessageQueue subscriber;
  ASSERT_TRUE(engine().subscribe(SonarEngine::Notification::SensitivityUpdate, subscriber.id(), 4));
  engine().setSavedSensitivity(SavedSensitivity{50, 0});
  // Going from 50 down by 10 stays in range: the call returns false, the percent becomes 40 and
  // the update is sent at once.
  EXPECT_FALSE(engine().adjustSensitivity(-10));
  EXPECT_EQ(engine().getSavedSensitivity().percent, 40);
  SharedHandle<Message> message;
  ASSERT_EQ(subscriber.get(message), ResultOk);
  EXPECT_EQ(static_cast<const SensitivityUpdateMessage&>(*message).sensitivity, 40);
  // Going from 40 up by 100 would reach 140; the percent stops at 100 and the call returns true.
  EXPECT_TRUE(engine().adjustSensitivity(+100));
  EXPECT_EQ(engine().getSavedSensitivity().percent, 100);
}

// The rebuild hook is a plain function pointer, so its count is kept in a global.
int menuRebuilds = 0;
void countRebuild() { ++menuRebuilds; }

TEST_F(SonarSettings, OnlyAChangeOfTheEffectiveTransducerTypeSelectsChannel0AndRebuildsTheMenus) {
  // The engine starts with mode 2 and type 0; mode 3 uses the chosen type.
  struct Case {
    const char* name;
    std::uint32_t mode;  // set first, then the type
    std::uint32_t type;
    bool setMode;        // the call under test: the mode to `value`, or the type to `value`
    std::uint32_t value;
    bool changed;
  };
  // The effective type is fixed by the mode itself, except under mode 3, which uses the chosen
  // type. For example, with type 2 chosen, moving from mode 2 to mode 3 leaves the effective type
  // at 2, so nothing changes.
  const Case cases[] = {
      {"the same mode again", 2, 0, true, 2, false},
      {"another mode", 2, 0, true, 1, true},
      {"the chosen type, equal to the mode's", 2, 2, true, 3, false},
      {"the chosen type, another one", 2, 0, true, 3, true},
      {"a type the mode does not use", 2, 0, false, 1, false},
      {"a new chosen type in use", 3, 0, false, 1, true},
      {"the chosen type again", 3, 1, false, 1, false},
      {"back from the chosen type to the same mode", 3, 1, true, 1, false},
  };
  for (const Case& c : cases) {
    restart();
    engine().setTransducerMode(c.mode);
    engine().setTransducerType(c.type);
    SonarEngine::TestConfiguration second;
    second.channel = 1;
    // Channel 1 is selected first, so a switch back to 0 shows that the call under test made a
    // change.
    engine().setTestConfiguration(second);
    ASSERT_EQ(engine().channel(), 1);
    menuRebuilds = 0;
    // Installed after the setup calls, so only the call under test is counted.
    engine().setTransducerChanged(&countRebuild);
    if (c.setMode) {
      engine().setTransducerMode(c.value);
    } else {
      engine().setTransducerType(c.value);
    }
    EXPECT_EQ(engine().channel(), c.changed ? 0 : 1) << c.name;
    EXPECT_EQ(menuRebuilds, c.changed ? 1 : 0) << c.name;
    EXPECT_EQ(c.setMode ? engine().getTransducerMode() : engine().getTransducerType(), c.value) << c.name;
  }
}

TEST_F(SonarSettings, UserPalettesOfTheWrongSizeAreRefused) {
  std::vector<std::uint8_t> block(780, 0);
  // Only a block of exactly 780 bytes is taken; 779 bytes are refused, and nothing is stored.
  EXPECT_FALSE(engine().setUserPalette(block.data(), 779));
  EXPECT_TRUE(stored(UserPaletteRecord).empty());
  EXPECT_TRUE(engine().setUserPalette(block.data(), block.size()));
  EXPECT_EQ(stored(UserPaletteRecord).size(), 780u);
  // A block of palette size is refused by setUserRegions.
  EXPECT_FALSE(engine().setUserRegions(block.data(), block.size()));
}

}  // namespace
}  // namespace r50::test

// The data items read from the event generator: each item takes its own value, the depths with
// the keel offset, and the distance and the voltage count as valid whatever they are.
#include <gtest/gtest.h>

#include "pages/data/DataItem.h"
#include "services/EventGenerator.h"
#include "storage/DataStorage.h"

namespace r50 {
namespace {

TEST(DataItem, EachItemReadsItsOwnValueOfTheEventGenerator) {
  EventGenerator& events = eventGenerator();
  const OffsetSettings saved = events.getOffsetSettings();
  events.setOffsetSettings(OffsetSettings{1.5f, 0});
  auto depth = makeShared<DepthUpdateMessage>(1);
  depth->primary = SensorValue{40.0f, 1};
  depth->secondary = SensorValue{10.0f, 0};
  events.handle(depth);
  events.handle(makeShared<TripleUpdateMessage>(
      2, std::array<SensorValue, 3>{SensorValue{18.5f, 1}, SensorValue{20.0f, 0},
                                    SensorValue{21.5f, 1}}));

  const DataSnapshot values = readDataSnapshot(events);
  struct Case {
    int item;
    double value;
    bool valid;
  };
  const Case cases[] = {
      {ItemDepth, 41.5, true},
      {ItemWaterTemperature, 18.5, true},
      {ItemTemperature2, 20.0, false},
      {ItemTemperature3, 21.5, true},
      {ItemWaterDistance, events.tripDistance(), true},
      {ItemVoltage, events.voltage() * 0.01, true},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(values[c.item].value, c.value) << c.item;
    EXPECT_EQ(values[c.item].valid, c.valid) << c.item;
  }
  EXPECT_DOUBLE_EQ(values.secondaryDepth.value, 11.5);
  EXPECT_FALSE(values.secondaryDepth.valid);
  // Leaves the generator as the other page tests expect it: nothing measured.
  events.handle(makeShared<TripleUpdateMessage>(2, std::array<SensorValue, 3>{}));
  events.handle(makeShared<DepthUpdateMessage>(1));
  events.setOffsetSettings(saved);
  dataStorage().remove(10);
}

TEST(DataItem, TheBoxesAndItemsMatchOneToOne) {
  const std::uint32_t boxes[] = {2000, 2001, 2003, 2004, 2005, 2002, 2006};
  for (int n = 0; n < kDataItemCount; ++n) {
    ASSERT_NE(dataItem(n), nullptr);
    EXPECT_EQ(dataItem(n)->number, n);
    EXPECT_EQ(dataItemOfBox(boxes[n]), dataItem(n)) << n;
  }
  EXPECT_EQ(dataItem(7), nullptr);
  EXPECT_EQ(dataItem(-1), nullptr);
  EXPECT_EQ(dataItemOfBox(2007), nullptr);
}

}  // namespace
}  // namespace r50

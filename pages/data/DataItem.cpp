/*
 * Holds the fixed table of the seven data items, two lookups into it, and the step that gathers
 * one snapshot of all item values from the event generator. A lookup by item number indexes the
 * table directly. A lookup by data box id searches it, because box ids run in another order: the
 * distance is item 5 but the third box.
 */
#include "pages/data/DataItem.h"

#include "graphics/strings/DataStrings.h"
#include "graphics/strings/LanguageStrings.h"
#include "services/EventsPort.h"

namespace r50 {

// Each row sits at the index equal to its number, which dataItem relies on; a null short name
// means the item has none.
const std::array<DataItem, kDataItemCount> kDataItems = {{
    {ItemDepth, &strings::kDepth, nullptr, DepthBoxId, UnitKind::Depth},
    {ItemWaterSpeed, &strings::kWaterSpeed, &strings::kWaterSpeedShort, WaterSpeedBoxId, UnitKind::Speed},
    {ItemWaterTemperature, &strings::kWaterTemperature, nullptr, WaterTemperatureBoxId, UnitKind::Temperature},
    {ItemTemperature2, &strings::kTemperature2, &strings::kTemperature2Short, Temperature2BoxId,
     UnitKind::Temperature},
    {ItemTemperature3, &strings::kTemperature3, &strings::kTemperature3Short, Temperature3BoxId,
     UnitKind::Temperature},
    {ItemWaterDistance, &strings::kWaterDistance, &strings::kWaterDistanceShort, WaterDistanceBoxId,
     UnitKind::Distance},
    {ItemVoltage, &strings::kVoltage, nullptr, VoltageBoxId, UnitKind::Voltage},
}};

const DataItem* dataItem(int number) {
  if (number < 0 || number >= kDataItemCount) return nullptr;
  return &kDataItems[static_cast<std::size_t>(number)];
}

// A linear search: box ids are not in item order, so the id cannot be used as an index.
const DataItem* dataItemOfBox(std::uint32_t boxId) {
  for (const DataItem& item : kDataItems) {
    if (item.boxId == boxId) return &item;
  }
  return nullptr;
}

DataSnapshot readDataSnapshot(EventsPort& events) {
  // A sensor counts as valid whenever its valid field is non-zero.
  auto of = [](const SensorValue& sensor) { return DataValue{sensor.value, sensor.valid != 0}; };
  const SensorReadings now = events.readings();
  DataSnapshot snapshot;
  snapshot.items[ItemDepth] = of(now.adjustedDepth);
  snapshot.items[ItemWaterSpeed] = of(now.calibratedSpeed);
  snapshot.items[ItemWaterTemperature] = of(now.triple[0]);
  snapshot.items[ItemTemperature2] = of(now.triple[1]);
  snapshot.items[ItemTemperature3] = of(now.triple[2]);
  // The distance and the voltage carry no validity of their own and are always marked valid; the
  // voltage reading is scaled by 0.01, so a reading of 1234 becomes 12.34.
  snapshot.items[ItemWaterDistance] = DataValue{now.tripDistance, true};
  snapshot.items[ItemVoltage] = DataValue{now.voltage * 0.01, true};
  snapshot.secondaryDepth = of(now.adjustedSecondaryDepth);
  snapshot.blinkOn = now.blinkOn;
  return snapshot;
}

}  // namespace r50

#include "pages/data/DataItem.h"

#include "graphics/strings/DataStrings.h"
#include "graphics/strings/LanguageStrings.h"
#include "services/EventsPort.h"

namespace r50 {

const std::array<DataItem, kDataItemCount> kDataItems = {{
    {ItemDepth, &strings::kDepth, nullptr, 2000, UnitKind::Depth},
    {ItemWaterSpeed, &strings::kWaterSpeed, &strings::kWaterSpeedShort, 2001, UnitKind::Speed},
    {ItemWaterTemperature, &strings::kWaterTemperature, nullptr, 2003, UnitKind::Temperature},
    {ItemTemperature2, &strings::kTemperature2, &strings::kTemperature2Short, 2004,
     UnitKind::Temperature},
    {ItemTemperature3, &strings::kTemperature3, &strings::kTemperature3Short, 2005,
     UnitKind::Temperature},
    {ItemWaterDistance, &strings::kWaterDistance, &strings::kWaterDistanceShort, 2002,
     UnitKind::Distance},
    {ItemVoltage, &strings::kVoltage, nullptr, 2006, UnitKind::Voltage},
}};

const DataItem* dataItem(int number) {
  if (number < 0 || number >= kDataItemCount) return nullptr;
  return &kDataItems[static_cast<std::size_t>(number)];
}

const DataItem* dataItemOfBox(std::uint32_t boxId) {
  for (const DataItem& item : kDataItems) {
    if (item.boxId == boxId) return &item;
  }
  return nullptr;
}

DataSnapshot readDataSnapshot(EventsPort& events) {
  auto of = [](const SensorValue& sensor) { return DataValue{sensor.value, sensor.valid != 0}; };
  const SensorReadings now = events.readings();
  DataSnapshot snapshot;
  snapshot.items[ItemDepth] = of(now.adjustedDepth);
  snapshot.items[ItemWaterSpeed] = of(now.calibratedSpeed);
  snapshot.items[ItemWaterTemperature] = of(now.triple[0]);
  snapshot.items[ItemTemperature2] = of(now.triple[1]);
  snapshot.items[ItemTemperature3] = of(now.triple[2]);
  snapshot.items[ItemWaterDistance] = DataValue{now.tripDistance, true};
  snapshot.items[ItemVoltage] = DataValue{now.voltage * 0.01, true};
  snapshot.secondaryDepth = of(now.adjustedSecondaryDepth);
  snapshot.blinkOn = now.blinkOn;
  return snapshot;
}

}  // namespace r50

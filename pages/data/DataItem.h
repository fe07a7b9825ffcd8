#pragma once

#include <array>
#include <cstdint>

#include "graphics/LocalizedText.h"
#include "servers/WindowIds.h"

namespace r50 {

class EventsPort;

// How a value is converted and which unit it is shown in.
enum class UnitKind : std::uint8_t {
  Distance = 0,       // nautical miles: mi, nm or km (a tiny one in ft or m where allowed)
  SmallDistance = 1,  // nautical miles shown in ft or m
  Speed = 2,          // knots: mph, kn or kph
  Temperature = 3,    // degrees Celsius: F or C, with the degree sign
  Voltage = 4,        // volts
  Depth = 5,          // feet: ft, fa or m
};

// The data items, numbered as the overlay sets store them.
enum DataItemNumber : std::uint16_t {
  ItemDepth = 0,
  ItemWaterSpeed = 1,
  ItemWaterTemperature = 2,
  ItemTemperature2 = 3,
  ItemTemperature3 = 4,
  ItemWaterDistance = 5,
  ItemVoltage = 6,
};
inline constexpr int kDataItemCount = 7;

// The data boxes {0, 8, id}, one for each item, in the order of their ids from the first data
// box to the last.
enum DataBoxId : std::uint32_t {
  DepthBoxId = WindowIds::FirstDataBox.id,
  WaterSpeedBoxId,
  WaterDistanceBoxId,
  WaterTemperatureBoxId,
  Temperature2BoxId,
  Temperature3BoxId,
  VoltageBoxId,
};
static_assert(VoltageBoxId == WindowIds::LastDataBox.id, "every data box id is an item's");

// One measured value a data box or an overlay line can show.
struct DataItem {
  std::uint16_t number;
  const LocalizedText* name;
  const LocalizedText* shortName;  // null: the item has none
  std::uint32_t boxId;             // the data box {0, 8, boxId}
  UnitKind kind;
};

// Items 0..6 in item order.
extern const std::array<DataItem, kDataItemCount> kDataItems;

// The item of a number, or null for a number outside 0..6.
const DataItem* dataItem(int number);
// The item a data box {0, 8, id} shows, or null.
const DataItem* dataItemOfBox(std::uint32_t boxId);

struct DataValue {
  double value = 0.0;
  bool valid = false;
};

// The values of all items as the event generator keeps them, read together under its lock, with
// the blink phase of the same moment. Depth is the adjusted depth (feet), the speed the
// calibrated speed (knots), the temperatures the three values of the last TripleUpdate (degrees
// Celsius), the distance the trip distance (nautical miles) and the voltage volts; the distance
// and the voltage are always valid.
struct DataSnapshot {
  std::array<DataValue, kDataItemCount> items{};
  DataValue secondaryDepth;
  bool blinkOn = false;

  const DataValue& operator[](int number) const { return items[static_cast<std::size_t>(number)]; }
};
DataSnapshot readDataSnapshot(EventsPort& events);

}  // namespace r50

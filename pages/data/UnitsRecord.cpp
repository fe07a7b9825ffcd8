/*
 * Reads and writes the user's unit choices, stored as sixteen little-endian u16 words. Only the
 * first six are read. Reading clamps the choices that index tables, and a missing or short record
 * is replaced by the default and written back. Writing lays out the six values in order and leaves
 * the remaining words zero.
 */
#include "pages/data/UnitsRecord.h"

#include <algorithm>

#include "foundation/SharedArray.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// The six values a read needs; the reserved words after them are not looked at.
constexpr std::size_t kValueBytes = 12;

std::uint16_t u16At(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// Any depth choice other than 1 or 2 gives feet.
float UnitsRecord::depthFactor() const {
  switch (depth) {
    case 1:
      return 1.0f / 6.0f;
    case 2:
      return 0.3048f;
    default:
      return 1.0f;
  }
}

UnitsRecord readUnitsRecord(DataStorage& store) {
  SharedArray<std::uint8_t> bytes;
  if (store.read(UnitsRecord::kRecord, 0, bytes) != StorageOk || !bytes ||
      bytes.size() < kValueBytes) {
    const UnitsRecord defaults;
    storeUnitsRecord(store, defaults);
    return defaults;
  }
  const std::uint8_t* p = bytes.data();
  UnitsRecord units;
  // Only choices that select from tables are clamped; the second, third and sixth values pass
  // through unchanged.
  units.speedDistance = std::min<std::uint16_t>(u16At(p), 2);
  units.second = u16At(p + 2);
  units.third = u16At(p + 4);
  units.temperature = std::min<std::uint16_t>(u16At(p + 6), 1);
  units.depth = std::min<std::uint16_t>(u16At(p + 8), 2);
  units.sixth = u16At(p + 10);
  return units;
}

void storeUnitsRecord(DataStorage& store, const UnitsRecord& units) {
  // Zero-initialised, so the ten reserved words after the six values are always written as 0.
  std::uint8_t bytes[UnitsRecord::kBytes] = {};
  const std::uint16_t values[] = {units.speedDistance, units.second, units.third,
                                  units.temperature,   units.depth,  units.sixth};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(values[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(values[i] >> 8);
  }
  store.store(UnitsRecord::kRecord, 0, bytes, sizeof bytes);
}

}  // namespace r50

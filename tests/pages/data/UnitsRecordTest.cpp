// The one reader of the units record: each choice clamped to its range, and a record that cannot
// be read replaced by the default, which is stored at once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/SharedArray.h"
#include "pages/chart/ChartSettings.h"
#include "pages/data/UnitsRecord.h"
#include "storage/DataStorage.h"

namespace r50 {
namespace {

class UnitsRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { dataStorage().remove(UnitsRecord::kRecord); }
  void TearDown() override { dataStorage().remove(UnitsRecord::kRecord); }

  static void storeWords(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t w : words) {
      bytes.push_back(static_cast<std::uint8_t>(w));
      bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    dataStorage().store(UnitsRecord::kRecord, 0, bytes.data(), bytes.size());
  }
  static std::vector<std::uint8_t> stored() {
    SharedArray<std::uint8_t> bytes;
    if (dataStorage().read(UnitsRecord::kRecord, 0, bytes) != StorageOk) return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
};

TEST_F(UnitsRecordTest, ChoicesAreClampedToTheirRanges) {
  struct Case {
    std::vector<std::uint16_t> words;
    std::uint16_t speedDistance, temperature, depth, sixth;
  };
  const Case cases[] = {
      {{2, 0, 0, 1, 1, 1}, 2, 1, 1, 1},
      {{0, 5, 5, 0, 2, 0}, 0, 0, 2, 0},
      {{9, 0, 0, 7, 3, 1}, 2, 1, 2, 1},
      {{0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 4}, 2, 1, 2, 4},
  };
  for (const Case& c : cases) {
    storeWords(c.words);
    const UnitsRecord units = readUnitsRecord(dataStorage());
    EXPECT_EQ(units.speedDistance, c.speedDistance);
    EXPECT_EQ(units.temperature, c.temperature);
    EXPECT_EQ(units.depth, c.depth);
    EXPECT_EQ(units.sixth, c.sixth);
  }
}

TEST_F(UnitsRecordTest, AnUnreadableRecordIsReplacedByTheDefaultAtOnce) {
  std::vector<std::uint8_t> expected(UnitsRecord::kBytes, 0);
  expected[10] = 1;  // the sixth value
  for (const bool shortRecord : {false, true}) {
    if (shortRecord) storeWords({2, 0, 0, 1});  // four values of six
    const UnitsRecord units = readUnitsRecord(dataStorage());
    EXPECT_EQ(units, UnitsRecord{}) << shortRecord;
    EXPECT_EQ(stored(), expected) << shortRecord;
  }
}

// The chart pages read their units through the same reader.
TEST_F(UnitsRecordTest, TheChartPagesReadTheSameClampedChoices) {
  storeWords({0, 0, 0, 1, 9, 1});
  EXPECT_EQ(chart::readDepthUnit(dataStorage()), 2);
  EXPECT_FLOAT_EQ(chart::readDepthUnitFactor(dataStorage()), 0.3048f);
  EXPECT_FALSE(chart::readFahrenheit(dataStorage()));
}

}  // namespace
}  // namespace r50

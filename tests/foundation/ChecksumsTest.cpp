#include "foundation/Checksums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace r50 {
namespace {

// Bit-at-a-time models straight from the polynomials, with nothing shared with the table-driven
// checksums under test.
std::uint8_t bitwiseCrc8(const std::vector<std::uint8_t>& bytes) {
  std::uint8_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint8_t>((crc & 1) != 0 ? (crc >> 1) ^ 0x8C : crc >> 1);
    }
  }
  return crc;
}

std::uint16_t bitwiseCrc16Arc(const std::vector<std::uint8_t>& bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

std::int32_t countOf(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::int32_t>(bytes.size());
}

TEST(Checksums, StandardCheckValuesOfTheNineDigits) {
  const char digits[] = "123456789";
  EXPECT_EQ(crc16(digits, 9), 0xBB3D);  // CRC-16/ARC
  EXPECT_EQ(crc8(digits, 9), 0xA1);     // CRC-8/MAXIM
  EXPECT_EQ(byteSum(digits, 9), 477u);  // 0x31 + ... + 0x39
}

TEST(Checksums, TablesAgreeWithTheBitwiseDefinitions) {
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {0x01, 0xC2, 0x00},  // a settings record header
      {0x00},
      {0xFF, 0xFF, 0xFF, 0xFF},
      {0x80, 0x00, 0x00, 0x01, 0x7F},
      {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2},  // a 1-Wire ROM code
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(::testing::PrintToString(input));
    EXPECT_EQ(crc16(input.data(), countOf(input)), bitwiseCrc16Arc(input));
    EXPECT_EQ(crc8(input.data(), countOf(input)), bitwiseCrc8(input));
  }
  // Every single byte exercises every table entry from a zero start; a longer run of all byte
  // values exercises them from changing remainders.
  std::vector<std::uint8_t> all;
  for (unsigned value = 0; value < 256; ++value) {
    const std::vector<std::uint8_t> one = {static_cast<std::uint8_t>(value)};
    ASSERT_EQ(crc16(one.data(), 1), bitwiseCrc16Arc(one)) << value;
    ASSERT_EQ(crc8(one.data(), 1), bitwiseCrc8(one)) << value;
    all.push_back(static_cast<std::uint8_t>(value * 73 + 5));
  }
  EXPECT_EQ(crc16(all.data(), countOf(all)), bitwiseCrc16Arc(all));
  EXPECT_EQ(crc8(all.data(), countOf(all)), bitwiseCrc8(all));
}

TEST(Checksums, NothingToSumGivesZero) {
  const std::uint8_t bytes[] = {0x12, 0x34};
  for (std::int32_t count : {0, -1, -1000}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(crc8(bytes, count), 0);
    EXPECT_EQ(crc16(bytes, count), 0);
    EXPECT_EQ(byteSum(bytes, count), 0u);
  }
  EXPECT_EQ(crc8(nullptr, 5), 0);
  EXPECT_EQ(crc16(nullptr, 5), 0);
  EXPECT_EQ(byteSum(nullptr, 5), 0u);
}

TEST(Checksums, ByteSumCountsBytesAsUnsignedWithoutNarrowing) {
  // A flash bank's worth of 0xFF: far beyond 16 bits, and no byte counts as negative.
  const std::vector<std::uint8_t> erased(16 * 1024, 0xFF);
  EXPECT_EQ(byteSum(erased.data(), countOf(erased)), 16u * 1024u * 255u);
  const std::uint8_t mixed[] = {0x80, 0x7F, 0x01};
  EXPECT_EQ(byteSum(mixed, 3), 0x100u);
}

}  // namespace
}  // namespace r50

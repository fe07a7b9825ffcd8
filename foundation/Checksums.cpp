#include "foundation/Checksums.h"

#include <array>

namespace r50 {

namespace {

// Entry i is i put through eight steps of the reflected 1-Wire polynomial: XOR with 0x118 when
// the low bit is set, then shift right.
constexpr std::array<std::uint8_t, 256> makeCrc8Table() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned value = i;
    for (int step = 0; step < 8; ++step) {
      if ((value & 1u) != 0) value ^= 0x118u;
      value >>= 1;
    }
    table[i] = static_cast<std::uint8_t>(value);
  }
  return table;
}

// The CRC-16 is linear, so entry i is the XOR of the remainders of i's single bits (bit 0 first).
constexpr std::array<std::uint16_t, 256> makeCrc16Table() {
  constexpr std::uint16_t kBitRemainders[8] = {0xC0C1, 0xC181, 0xC301, 0xC601,
                                               0xCC01, 0xD801, 0xF001, 0xA001};
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned value = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((i & (1u << bit)) != 0) value ^= kBitRemainders[bit];
    }
    table[i] = static_cast<std::uint16_t>(value);
  }
  return table;
}

// Built by the compiler: nothing to initialise at run time, so any task or interrupt path may
// checksum from the first instant.
constexpr std::array<std::uint8_t, 256> kCrc8Table = makeCrc8Table();
constexpr std::array<std::uint16_t, 256> kCrc16Table = makeCrc16Table();

}  // namespace

std::uint8_t crc8(const void* bytes, std::int32_t count) {
  if (bytes == nullptr || count < 1) return 0;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  std::uint8_t crc = 0;
  for (std::int32_t i = 0; i < count; ++i) crc = kCrc8Table[in[i] ^ crc];
  return crc;
}

std::uint16_t crc16(const void* bytes, std::int32_t count) {
  if (bytes == nullptr || count < 1) return 0;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  std::uint16_t crc = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrc16Table[(crc ^ in[i]) & 0xFFu]);
  }
  return crc;
}

std::uint32_t byteSum(const void* bytes, std::int32_t count) {
  if (bytes == nullptr || count < 1) return 0;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) sum += in[i];
  return sum;
}

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// The unit's three checksums. Each takes `count` bytes at `bytes`; a count below 1 (or no bytes)
// gives the checksum of nothing, which is 0 for all three.

// CRC-8 of the Dallas/Maxim 1-Wire kind: reflected polynomial 0x8C (0x31 unreflected), initial
// value 0, no final XOR.
std::uint8_t crc8(const void* bytes, std::int32_t count);

// CRC-16/ARC: reflected polynomial 0xA001 (0x8005 unreflected), initial value 0, no final XOR.
std::uint16_t crc16(const void* bytes, std::int32_t count);

// The sum of the bytes as unsigned values, modulo 2^32. The flash banks store its bitwise NOT.
std::uint32_t byteSum(const void* bytes, std::int32_t count);

}  // namespace r50

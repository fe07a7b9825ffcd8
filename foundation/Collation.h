#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/TextCell.h"

namespace r50 {

// Sort weights of the characters of glyph sets 0 and 1, indexed by set x 256 + code. Text sorts
// by weight: capital and small letters weigh the same, an accented Latin-1 letter sorts right
// after its base letter, and every letter of set 1 sorts after every letter of set 0.
inline constexpr std::size_t kCollationTableSize = 512;
// Weight of code 0 and of every character that has no place in the order.
inline constexpr std::uint16_t kCollationUnlisted = 32767;

const std::array<std::uint16_t, kCollationTableSize>& collationTable();

// The weight of a character. Characters of sets above 1 have no place in the table and weigh
// kCollationUnlisted.
std::uint16_t collationWeight(TextCell cell);

}  // namespace r50

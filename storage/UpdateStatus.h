#pragma once

#include <cstdint>

namespace r50 {

// The product pair (family, model) of this unit. A data block names the product its image is for
// in the two bytes after the value of its header; a block for any other pair is not loaded.
inline constexpr std::uint8_t kUnitProductFamily = 2;
inline constexpr std::uint8_t kUnitProductModel = 47;

// How the loading of new unit software stands, as the software update screen shows it. One per
// unit, kept by the data link's receiver: in progress with the bytes done and the total while a
// block arrives; after the block's check not in progress, with the wrong product flag when the
// block names another product than this one. A record nobody has written reads as a failed check.
struct UpdateStatus {
  std::uint8_t inProgress = 0;
  // The bytes of the block after its header (its data and CRC), and how many of them came.
  std::uint32_t bytesTotal = 0;
  std::uint32_t bytesDone = 0;
  // The block's image belongs to another product; its product pair follows.
  std::uint8_t wrongProduct = 0;
  std::uint8_t productFamily = 0;
  std::uint8_t productModel = 0;

  friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

}  // namespace r50

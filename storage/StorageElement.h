#pragma once

#include <array>
#include <cstdint>

namespace r50 {

// One element of a storage item: 12 bytes and two words the store keeps without looking at them
// (a pane's window identity, position and size; a menu entry's identity). The value travels with
// the element while the unit runs but is not part of the flash image: it reads 0 after a load.
struct StorageElement {
  std::array<std::uint8_t, 12> data{};
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  std::uint16_t value = 0;

  // Bytes of an element in the flash image.
  static constexpr std::uint32_t kImageBytes = 20;

  friend bool operator==(const StorageElement&, const StorageElement&) = default;
};

}  // namespace r50

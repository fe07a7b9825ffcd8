#pragma once

#include <cstdint>

#include "storage/StorageElement.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// A pane of a stored page (one element of the page's storage item): the window identity in the
// element's 12 bytes (three little-endian words), the position and the size packed into its two
// words (x and width in the low halves), and the pane's value.
struct PaneElement {
  WindowIdentity identity;
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  std::uint16_t value = 0;

  // Whether the user may select the pane: it holds a window of a full-screen page.
  bool selectable() const { return !identity.empty() && identity.category == WindowCategory::Page; }

  static PaneElement decode(const StorageElement& element) {
    PaneElement pane;
    std::uint32_t words[3] = {};
    for (int i = 0; i < 12; ++i) {
      words[i / 4] |= static_cast<std::uint32_t>(element.data[static_cast<unsigned>(i)]) << (8 * (i % 4));
    }
    pane.identity = {words[0], words[1], words[2]};
    pane.x = static_cast<std::uint16_t>(element.first);
    pane.y = static_cast<std::uint16_t>(element.first >> 16);
    pane.width = static_cast<std::uint16_t>(element.second);
    pane.height = static_cast<std::uint16_t>(element.second >> 16);
    pane.value = element.value;
    return pane;
  }

  StorageElement encode() const {
    StorageElement element;
    const std::uint32_t words[3] = {identity.category, identity.group, identity.id};
    for (int i = 0; i < 12; ++i) {
      element.data[static_cast<unsigned>(i)] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    element.first = static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 16;
    element.second = static_cast<std::uint32_t>(width) | static_cast<std::uint32_t>(height) << 16;
    element.value = value;
    return element;
  }
};

}  // namespace r50

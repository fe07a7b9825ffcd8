#pragma once

#include <cstdint>
#include <span>

#include "servers/KeyCode.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// The service doors of message boxes: a box opened by the window with `parentId` opens `window`
// after its keys spelled `sequence` (ended by -1).
struct KeySequenceTrigger {
  std::uint32_t parentId;
  const std::int32_t* sequence;
  WindowIdentity window;
};

// Row 0: a box of the pages selector opens the internal system information after 14 keys;
// row 1: a box of a sonar setup page opens the sonar debug page after 5 keys.
std::span<const KeySequenceTrigger> keySequenceTriggers();

// Follows one trigger's sequence key by key.
class KeySequenceFollower {
 public:
  // The row whose parent id is `parentId`; without one the follower ignores every key.
  explicit KeySequenceFollower(std::uint32_t parentId);
  // A key of the sequence advances; any other starts over (the key is not tried as a new
  // start). True when the key completed the sequence: the position is then back at 0.
  bool feed(KeyCode key);
  std::int16_t entry() const { return entry_; }
  std::int16_t position() const { return position_; }
  // The window the completed sequence opens.
  WindowIdentity window() const;

 private:
  std::int16_t entry_ = -1;
  std::int16_t position_ = 0;
};

}  // namespace r50

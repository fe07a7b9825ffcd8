/*
 * Writes and reads a form's arrow-key neighbour table through a borrowed pointer, checking each
 * slot against the count, so a table without entries or an out-of-range slot does nothing or
 * yields -1.
 */
#include "ui/NavigationTable.h"

namespace r50 {

void NavigationTable::set(int slot, int up, int down, int left, int right) {
  if (entries_ == nullptr || slot < 0 || slot >= count_) return;
  NavigationEntry& entry = entries_[slot];
  entry.toward[0] = static_cast<std::int16_t>(up);
  entry.toward[1] = static_cast<std::int16_t>(down);
  entry.toward[2] = static_cast<std::int16_t>(left);
  entry.toward[3] = static_cast<std::int16_t>(right);
}

std::int16_t NavigationTable::next(int slot, Direction direction) const {
  if (entries_ == nullptr || slot < 0 || slot >= count_) return -1;
  const std::int16_t to = entries_[slot].toward[static_cast<int>(direction)];
  return to >= 0 && to < count_ ? to : -1;
}

}  // namespace r50

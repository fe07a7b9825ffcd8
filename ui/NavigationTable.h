#pragma once

#include <cstdint>

namespace r50 {

// The arrow directions, in the order of a navigation entry.
enum class Direction : std::uint8_t { Up = 0, Down = 1, Left = 2, Right = 3 };

// A slot's four neighbours, -1 where there is none.
struct NavigationEntry {
  std::int16_t toward[4] = {-1, -1, -1, -1};
};

// Where each arrow key moves the focus from each control slot. The entries live in the form
// (an array beside its controls); the table only views them.
class NavigationTable {
 public:
  NavigationTable() = default;
  NavigationTable(NavigationEntry* entries, std::int16_t count) : entries_(entries), count_(count) {}

  std::int16_t count() const { return count_; }
  // Sets the four neighbours of one slot; a slot outside the table is ignored.
  void set(int slot, int up, int down, int left, int right);
  // The neighbour of `slot` in `direction`; -1 for none, for a slot outside the table and for a
  // neighbour that names no slot of the table.
  std::int16_t next(int slot, Direction direction) const;

 private:
  NavigationEntry* entries_ = nullptr;
  std::int16_t count_ = 0;
};

}  // namespace r50

/*
 * Turns image numbers into slot indexes, directly or through the alias table above kAliasBase, and
 * grows or empties the two arrays behind them. resize builds any larger array first and commits
 * all four fields only after every allocation has succeeded.
 */
#include "graphics/ImageGroup.h"

#include <algorithm>

namespace r50 {

// Example: with three aliases, 10002 reads aliases_[2] and 10003 gives -1; an alias target is
// range-checked like a direct number, so one pointing at or past count_ also gives -1.
int ImageGroup::slotOf(std::int32_t imageNumber) const {
  std::int32_t index = imageNumber;
  if (imageNumber >= kAliasBase) {
    if (imageNumber - kAliasBase >= aliasCount_) return -1;
    index = aliases_[static_cast<std::size_t>(imageNumber - kAliasBase)];
  }
  return index >= 0 && index < count_ ? index : -1;
}

bool ImageGroup::resize(int slotCount, int aliasCount) {
  slotCount = std::clamp<int>(slotCount, count_, INT16_MAX);
  aliasCount = std::clamp<int>(aliasCount, aliasCount_, INT16_MAX);
  SharedArray<ImageSlot> slots = slots_;
  SharedArray<std::int32_t> aliases = aliases_;
  if (slotCount > count_) {
    slots = SharedArray<ImageSlot>::make(static_cast<std::size_t>(slotCount));
    if (slots.isNull()) return false;
    for (int i = 0; i < count_; ++i) slots[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i)];
  }
  if (aliasCount > aliasCount_) {
    aliases = SharedArray<std::int32_t>::make(static_cast<std::size_t>(aliasCount));
    if (aliases.isNull()) return false;
    for (int i = 0; i < aliasCount_; ++i) aliases[static_cast<std::size_t>(i)] = aliases_[static_cast<std::size_t>(i)];
  }
  slots_ = slots;
  aliases_ = aliases;
  count_ = static_cast<std::int16_t>(slotCount);
  aliasCount_ = static_cast<std::int16_t>(aliasCount);
  return true;
}

void ImageGroup::clear() {
  slots_.reset();
  aliases_.reset();
  count_ = 0;
  aliasCount_ = 0;
}

}  // namespace r50

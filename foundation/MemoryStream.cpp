/*
 * Sizes the stream's buffer: resize() grows it to an explicit size within the signed 32-bit range,
 * and overflow() grows it on writes in two steps up to kMaxGrowthBytes.
 */
#include "foundation/MemoryStream.h"

#include <limits>

namespace r50 {

bool MemoryStream::resize(std::size_t size) {
  // The stream's size is a signed 32-bit value, so a larger request is refused before the cast.
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  const auto wanted = static_cast<std::int32_t>(size);
  // It never shrinks: a request no larger than the current size succeeds without touching the
  // buffer.
  if (wanted <= this->size()) return true;
  return replaceWithOwnedBuffer(wanted);
}

bool MemoryStream::underflow() {
  exhausted_ = 1;
  return false;
}

bool MemoryStream::overflow(std::size_t needed) {
  // A caller's buffer is the caller's limit.
  if (buffer() != nullptr && !ownsBuffer()) return false;
  if (needed > static_cast<std::size_t>(kMaxGrowthBytes) || size() >= kMaxGrowthBytes) return false;
  std::int32_t grown = size() == 0 ? kFirstBufferBytes : kMaxGrowthBytes;
  // Example: an empty stream needing 300 bytes skips the 256-byte step and gets 4096 at once.
  if (needed > static_cast<std::size_t>(grown)) grown = kMaxGrowthBytes;
  return replaceWithOwnedBuffer(grown);
}

}  // namespace r50

#include "foundation/DeviceHeap.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

namespace r50 {

namespace {

constexpr std::uint32_t kPrevInUse = 1;
constexpr std::uint32_t kMinChunk = DeviceHeap::kMinChunkBytes;
// Chunks below this size have a bin of their own size and are never kept sorted.
constexpr std::uint32_t kSmallLimit = 512;
// Requests below this size are served from the bin of their size or the one after it, whose
// chunks are exactly 8 bytes larger. From 504 on, the bin after is the first shared bin
// (512..575), so such requests take the path of large ones.
constexpr std::uint32_t kSmallRequestLimit = kSmallLimit - 8;
constexpr unsigned kBinsPerBlock = 4;
constexpr std::uint32_t kPageMask = DeviceHeap::kPageBytes - 1;
// Chunk space starts right after the bin headers.
constexpr std::uint32_t kChunkStart = DeviceHeap::kBinTableBytes;

// Bin i is a fake chunk at offset 8 * i whose forward and backward words are the bin's header.
// Neighbouring fake chunks overlap, which is harmless: a fake chunk's size and previous-size words
// are never read.
constexpr std::uint32_t binAt(unsigned index) { return 8 * index; }
// Bin 1 holds the last remainder, alone, when there is one.
constexpr std::uint32_t kLastRemainderBin = binAt(1);

static_assert(DeviceHeap::kBinTableBytes == binAt(DeviceHeap::kBinCount) + 8);
static_assert(kChunkStart % DeviceHeap::kAlignment == 0);
static_assert(DeviceHeap::kCountWordBytes % DeviceHeap::kAlignment == 0);
static_assert(DeviceHeap::kBinTableBytes + DeviceHeap::kArenaBytes < (std::uint64_t{1} << 31),
              "offsets and statistics are 32-bit");

}  // namespace

DeviceHeap::DeviceHeap(std::span<std::byte> arena, KernelLock& lock)
    : base_(arena.data()), lock_(lock), top_(kChunkStart) {
  assert(reinterpret_cast<std::uintptr_t>(arena.data()) % kAlignment == 0);
  assert(arena.size() >= kBinTableBytes + kPageBytes);
  limit_ = static_cast<std::uint32_t>(std::min(arena.size() - kBinTableBytes, kArenaBytes));
  for (unsigned i = 0; i < kBinCount; ++i) {
    setForward(binAt(i), binAt(i));
    setBackward(binAt(i), binAt(i));
  }
  // The top starts empty at the front of chunk space. Nothing precedes it, so its
  // previous-in-use bit stays set and no merge ever looks in front of chunk space.
  setWord(top_, 0);
  setHead(top_, kPrevInUse);
}

// --- words of the arena -------------------------------------------------------------------------

std::uint32_t DeviceHeap::word(Offset at) const {
  std::uint32_t value;
  std::memcpy(&value, base_ + at, sizeof value);
  return value;
}

void DeviceHeap::setWord(Offset at, std::uint32_t value) {
  std::memcpy(base_ + at, &value, sizeof value);
}

std::uint32_t DeviceHeap::sizeOf(Offset chunk) const { return head(chunk) & ~kPrevInUse; }

void DeviceHeap::markInUseAt(Offset next) { setHead(next, head(next) | kPrevInUse); }

DeviceHeap::Offset DeviceHeap::chunkOf(const void* payload) const {
  return static_cast<Offset>(static_cast<const std::byte*>(payload) - base_) - 8;
}

// --- bins ---------------------------------------------------------------------------------------

void DeviceHeap::unlink(Offset chunk) {
  const Offset next = forward(chunk);
  const Offset previous = backward(chunk);
  setBackward(next, previous);
  setForward(previous, next);
}

void DeviceHeap::makeLastRemainder(Offset chunk) {
  setForward(kLastRemainderBin, chunk);
  setBackward(kLastRemainderBin, chunk);
  setForward(chunk, kLastRemainderBin);
  setBackward(chunk, kLastRemainderBin);
}

// Small chunks go to the front of their bin; large ones in front of the first chunk that is not
// larger, keeping the bin sorted by decreasing size from its front. Allocation reads bins from the
// back: the oldest small chunk, the smallest large one.
void DeviceHeap::placeInBin(Offset chunk, std::uint32_t size) {
  const unsigned index = binIndex(size);
  binMap_ |= 1u << (index / kBinsPerBlock);
  Offset previous = binAt(index);
  Offset next = forward(previous);
  if (size >= kSmallLimit) {
    while (next != binAt(index) && size < sizeOf(next)) next = forward(next);
    previous = backward(next);
  }
  setBackward(chunk, previous);
  setForward(chunk, next);
  setBackward(next, chunk);
  setForward(previous, chunk);
}

// Splits `size` bytes off the front of a free chunk that has already left its bin; the rest
// becomes the last remainder.
DeviceHeap::Offset DeviceHeap::splitFront(Offset chunk, std::uint32_t chunkSize,
                                          std::uint32_t size) {
  const Offset rest = chunk + size;
  const std::uint32_t restSize = chunkSize - size;
  // A free chunk never follows another free chunk, so the one before it is in use.
  setHead(chunk, size | kPrevInUse);
  makeLastRemainder(rest);
  setHead(rest, restSize | kPrevInUse);
  setFoot(rest, restSize);
  return chunk;
}

// --- allocation ---------------------------------------------------------------------------------

DeviceHeap::Offset DeviceHeap::allocateChunk(std::uint32_t size) {
  unsigned index;
  if (size < kSmallRequestLimit) {
    // Exact fit from the bin of this size, or the next one (8 bytes more, too little to split).
    index = size >> 3;
    Offset bin = binAt(index);
    Offset victim = backward(bin);
    if (victim == bin) {
      bin = binAt(index + 1);
      victim = backward(bin);
    }
    if (victim != bin) {
      unlink(victim);
      markInUseAt(victim + sizeOf(victim));
      return victim;
    }
    index += 2;
  } else {
    // Walk the bin from its smallest chunk. The first one with 16 bytes or more to spare means
    // only splittable chunks remain, so the search goes on from this bin after the last
    // remainder has been tried; one that fits within 15 bytes is taken whole.
    index = binIndex(size);
    const Offset bin = binAt(index);
    bool tooLarge = false;
    for (Offset victim = backward(bin); victim != bin; victim = backward(victim)) {
      const std::uint32_t victimSize = sizeOf(victim);
      if (victimSize >= size + kMinChunk) {
        tooLarge = true;
        break;
      }
      if (victimSize >= size) {
        unlink(victim);
        markInUseAt(victim + victimSize);
        return victim;
      }
    }
    if (!tooLarge) ++index;
  }

  // The last remainder: split it again if it can spare a chunk, take it if it fits closely,
  // otherwise file it in its bin.
  const Offset remainder = forward(kLastRemainderBin);
  if (remainder != kLastRemainderBin) {
    const std::uint32_t remainderSize = sizeOf(remainder);
    if (remainderSize >= size + kMinChunk) return splitFront(remainder, remainderSize, size);
    setForward(kLastRemainderBin, kLastRemainderBin);
    setBackward(kLastRemainderBin, kLastRemainderBin);
    if (remainderSize >= size) {
      markInUseAt(remainder + remainderSize);
      return remainder;
    }
    placeInBin(remainder, remainderSize);
  }

  if (const Offset found = searchBins(index, size)) return found;

  // The top, grown if needed. It must keep at least a minimum chunk so that it always exists.
  std::uint32_t topSize = sizeOf(top_);
  if (topSize < size + kMinChunk) {
    growArena(size);
    topSize = sizeOf(top_);
    if (topSize < size + kMinChunk) return 0;
  }
  const Offset victim = top_;
  setHead(victim, size | kPrevInUse);
  top_ = victim + size;
  setHead(top_, (topSize - size) | kPrevInUse);
  return victim;
}

// Searches the bins from `index` upwards for the first chunk of at least `size` bytes, skipping
// blocks of four bins the map shows empty. A block found empty has its map bit cleared.
DeviceHeap::Offset DeviceHeap::searchBins(unsigned index, std::uint32_t size) {
  while (index < kBinCount) {
    unsigned block = index / kBinsPerBlock;
    const std::uint32_t pending = binMap_ >> block;
    if (pending == 0) return 0;
    if ((pending & 1) == 0) {
      block += static_cast<unsigned>(std::countr_zero(pending));
      index = block * kBinsPerBlock;
    }
    const unsigned blockEnd = (block + 1) * kBinsPerBlock;
    for (; index < blockEnd; ++index) {
      const Offset bin = binAt(index);
      for (Offset victim = backward(bin); victim != bin; victim = backward(victim)) {
        const std::uint32_t victimSize = sizeOf(victim);
        if (victimSize < size) continue;
        unlink(victim);
        if (victimSize >= size + kMinChunk) return splitFront(victim, victimSize, size);
        markInUseAt(victim + victimSize);
        return victim;
      }
    }
    bool empty = true;
    for (unsigned i = block * kBinsPerBlock; i < blockEnd; ++i) {
      if (forward(binAt(i)) != binAt(i)) empty = false;
    }
    if (empty) binMap_ &= ~(1u << block);
  }
  return 0;
}

// Moves the break up by the request plus a minimum chunk, in whole pages, adding the new space to
// the top. Growth past the end of the arena does not happen; the caller then finds the top too
// small.
void DeviceHeap::growArena(std::uint32_t size) {
  const std::uint32_t growth = (size + kMinChunk + kPageMask) & ~kPageMask;
  if (growth > limit_ - break_) return;
  break_ += growth;
  setHead(top_, (sizeOf(top_) + growth) | kPrevInUse);
}

// --- release ------------------------------------------------------------------------------------

void DeviceHeap::releaseChunk(Offset chunk) {
  const std::uint32_t header = head(chunk);
  std::uint32_t size = header & ~kPrevInUse;
  const Offset next = chunk + size;
  const std::uint32_t nextSize = sizeOf(next);

  if (next == top_) {
    size += nextSize;
    if ((header & kPrevInUse) == 0) {
      const std::uint32_t previousSize = word(chunk);
      chunk -= previousSize;
      size += previousSize;
      unlink(chunk);
    }
    setHead(chunk, size | kPrevInUse);
    top_ = chunk;
    return;
  }

  setHead(next, nextSize);  // this chunk is no longer in use
  bool isLastRemainder = false;
  if ((header & kPrevInUse) == 0) {
    const std::uint32_t previousSize = word(chunk);
    chunk -= previousSize;
    size += previousSize;
    // A merge with the last remainder stays the last remainder, where it is.
    if (forward(chunk) == kLastRemainderBin) {
      isLastRemainder = true;
    } else {
      unlink(chunk);
    }
  }
  if ((head(next + nextSize) & kPrevInUse) == 0) {
    size += nextSize;
    if (!isLastRemainder && forward(next) == kLastRemainderBin) {
      isLastRemainder = true;
      makeLastRemainder(chunk);
    } else {
      unlink(next);
    }
  }
  setHead(chunk, size | kPrevInUse);
  setFoot(chunk, size);
  if (!isLastRemainder) placeInBin(chunk, size);
}

// --- public entry points ------------------------------------------------------------------------

void* DeviceHeap::allocate(std::size_t n) {
  if (n > kArenaBytes) return nullptr;
  const auto size = static_cast<std::uint32_t>(chunkSizeFor(n));
  KernelLock::Guard guard(lock_);
  const Offset chunk = allocateChunk(size);
  return chunk == 0 ? nullptr : base_ + chunk + 8;
}

void DeviceHeap::release(void* payload) {
  if (payload == nullptr) return;
  KernelLock::Guard guard(lock_);
  const Offset chunk = chunkOf(payload);
  assert(chunk >= kChunkStart && chunk < top_);
  assert((head(chunk + sizeOf(chunk)) & kPrevInUse) != 0 && "released twice");
  releaseChunk(chunk);
}

void* DeviceHeap::newObject(std::size_t size) {
  if (size > kArenaBytes) return nullptr;
  const auto chunkSize = static_cast<std::uint32_t>(chunkSizeFor(size + kCountWordBytes));
  Offset chunk;
  {
    KernelLock::Guard guard(lock_);
    chunk = allocateChunk(chunkSize);
    if (chunk == 0) return nullptr;
    // A chunk up to 15 bytes larger may have been taken whole; its full size is in use.
    bytesInUse_ += static_cast<std::int32_t>(sizeOf(chunk));
    if (bytesInUse_ > peakBytesInUse_) peakBytesInUse_ = bytesInUse_;
  }
  std::byte* const payload = base_ + chunk + 8;
  ::new (payload) std::int32_t(-1);
  return payload + kCountWordBytes;
}

void DeviceHeap::deleteObject(void* object) {
  if (object == nullptr) return;
  KernelLock::Guard guard(lock_);
  const Offset chunk = chunkOf(static_cast<std::byte*>(object) - kCountWordBytes);
  assert(chunk >= kChunkStart && chunk < top_);
  const std::uint32_t size = sizeOf(chunk);
  assert((head(chunk + size) & kPrevInUse) != 0 && "deleted twice");
  bytesInUse_ -= static_cast<std::int32_t>(size);
  releaseChunk(chunk);
}

std::int32_t& DeviceHeap::referenceCount(void* object) {
  return *std::launder(
      reinterpret_cast<std::int32_t*>(static_cast<std::byte*>(object) - kCountWordBytes));
}

std::int32_t DeviceHeap::bytesInUse() const {
  KernelLock::Guard guard(lock_);
  return bytesInUse_;
}

std::int32_t DeviceHeap::peakBytesInUse() const {
  KernelLock::Guard guard(lock_);
  return peakBytesInUse_;
}

std::size_t DeviceHeap::arenaBytesUsed() const {
  KernelLock::Guard guard(lock_);
  return break_;
}

std::size_t DeviceHeap::chunkSizeOf(const void* payload) const {
  KernelLock::Guard guard(lock_);
  return sizeOf(chunkOf(payload));
}

// --- consistency --------------------------------------------------------------------------------

bool DeviceHeap::isConsistent() const {
  KernelLock::Guard guard(lock_);
  return checkArena();
}

bool DeviceHeap::checkArena() const {
  const Offset end = kChunkStart + break_;
  if (break_ > limit_ || top_ < kChunkStart || top_ > end) return false;
  if ((head(top_) & kPrevInUse) == 0) return false;
  if (top_ + sizeOf(top_) != end) return false;
  if (break_ != 0 && sizeOf(top_) < kMinChunk) return false;

  // Every chunk in address order, counting the free ones.
  std::uint32_t freeChunks = 0;
  std::uint32_t chunks = 0;
  if ((head(kChunkStart) & kPrevInUse) == 0) return false;
  for (Offset chunk = kChunkStart; chunk != top_;) {
    const std::uint32_t size = sizeOf(chunk);
    if (size < kMinChunk || size % kAlignment != 0 || size > top_ - chunk) return false;
    const Offset next = chunk + size;
    if ((head(next) & kPrevInUse) == 0) {
      // Free: its footer matches, and it has no free neighbour (the one after it is in use, or
      // is the top, because the top's previous-in-use bit is set).
      ++freeChunks;
      if (word(next) != size) return false;
      if ((head(chunk) & kPrevInUse) == 0) return false;
    }
    ++chunks;
    chunk = next;
  }

  const auto isFreeChunk = [&](Offset chunk) {
    if (chunk < kChunkStart || chunk >= top_ || chunk % kAlignment != 0) return false;
    const std::uint32_t size = sizeOf(chunk);
    if (size < kMinChunk || size > top_ - chunk) return false;
    return (head(chunk + size) & kPrevInUse) == 0;
  };

  // Every bin: well linked, holding free chunks of its sizes, large bins in decreasing order.
  std::uint32_t binned = 0;
  for (unsigned index = 0; index < kBinCount; ++index) {
    const Offset bin = binAt(index);
    std::uint32_t previousSize = 0xFFFFFFFFu;
    std::uint32_t steps = 0;
    for (Offset chunk = forward(bin); chunk != bin; chunk = forward(chunk)) {
      if (++steps > chunks + 1) return false;  // a cycle not through the header
      if (!isFreeChunk(chunk)) return false;
      if (backward(forward(chunk)) != chunk || forward(backward(chunk)) != chunk) return false;
      const std::uint32_t size = sizeOf(chunk);
      if (index == 1) {
        if (steps > 1) return false;  // the last remainder is alone
      } else {
        if (index == 0 || binIndex(size) != index) return false;
        if (size > previousSize) return false;
        if ((binMap_ & (1u << (index / kBinsPerBlock))) == 0) return false;
      }
      previousSize = size;
      ++binned;
    }
  }
  return binned == freeChunks;
}

// --- the firmware's heap ------------------------------------------------------------------------

namespace {
// In .bss: the host commits the pages only as the heap grows into them.
alignas(DeviceHeap::kPageBytes) std::byte deviceArena[DeviceHeap::kBinTableBytes +
                                                     DeviceHeap::kArenaBytes];
}  // namespace

DeviceHeap& deviceHeap() {
  static DeviceHeap heap(deviceArena, kernelLock());
  return heap;
}

}  // namespace r50

#include "foundation/DeviceHeap.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

namespace r50 {

namespace {

// Flags in the low bits of a chunk's size word; sizes are multiples of 8.
constexpr std::uint32_t kPrevInUse = 1;
constexpr std::uint32_t kParked = 2;  // on a fast list
constexpr std::uint32_t kFlags = 7;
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
constexpr std::uint32_t binAt(unsigned index) {
  return 8 * index;
}
// Bin 1 holds the last remainder, alone, when there is one.
constexpr std::uint32_t kLastRemainderBin = binAt(1);

static_assert(DeviceHeap::kBinTableBytes == binAt(DeviceHeap::kBinCount) + 8);
static_assert(DeviceHeap::kFastChunkBytes < kSmallLimit, "every fast size has a bin of its own");
static_assert(kChunkStart % DeviceHeap::kAlignment == 0);
static_assert(DeviceHeap::kCountWordBytes % DeviceHeap::kAlignment == 0);
// Where in an object's payload the chunk size its request needed is kept: the 4 bytes after the
// reference count, inside the count word's padding.
constexpr std::uint32_t kNeededWordAt = 4;
static_assert(DeviceHeap::kCountWordBytes >= kNeededWordAt + 4);
static_assert(DeviceHeap::kBinTableBytes + DeviceHeap::kArenaBytes < (std::uint64_t{1} << 31),
              "offsets and statistics are 32-bit");

}  // namespace

DeviceHeap::DeviceHeap(std::span<std::byte> arena, KernelLock& lock)
    : base_(arena.data()), lock_(lock), top_(kChunkStart) {
  assert(reinterpret_cast<std::uintptr_t>(arena.data()) % kAlignment == 0);
  assert(arena.size() >= kBinTableBytes + kPageBytes);
  limit_ = static_cast<std::uint32_t>(std::min(arena.size() - kBinTableBytes, kArenaBytes));
  const Arena a = words();
  for (unsigned i = 0; i < kBinCount; ++i) {
    a.setForward(binAt(i), binAt(i));
    a.setBackward(binAt(i), binAt(i));
  }
  // The top starts empty at the front of chunk space. Nothing precedes it, so its
  // previous-in-use bit stays set and no merge ever looks in front of chunk space.
  a.setWord(top_, 0);
  a.setHead(top_, kPrevInUse);
}

// --- words of the arena -------------------------------------------------------------------------

std::uint32_t DeviceHeap::Arena::word(Offset at) const {
  std::uint32_t value;
  std::memcpy(&value, base + at, sizeof value);
  return value;
}

void DeviceHeap::Arena::setWord(Offset at, std::uint32_t value) const {
  std::memcpy(base + at, &value, sizeof value);
}

std::uint32_t DeviceHeap::Arena::sizeOf(Offset chunk) const {
  return head(chunk) & ~kFlags;
}

void DeviceHeap::Arena::markInUseAt(Offset next) const {
  setHead(next, head(next) | kPrevInUse);
}

void DeviceHeap::Arena::unlink(Offset chunk) const {
  const Offset next = forward(chunk);
  const Offset previous = backward(chunk);
  setBackward(next, previous);
  setForward(previous, next);
}

void DeviceHeap::Arena::makeLastRemainder(Offset chunk) const {
  setForward(kLastRemainderBin, chunk);
  setBackward(kLastRemainderBin, chunk);
  setForward(chunk, kLastRemainderBin);
  setBackward(chunk, kLastRemainderBin);
}

// Splits `size` bytes off the front of a free chunk that has already left its bin; the rest
// becomes the last remainder.
DeviceHeap::Offset DeviceHeap::Arena::splitFront(Offset chunk, std::uint32_t chunkSize,
                                                 std::uint32_t size) const {
  const Offset rest = chunk + size;
  const std::uint32_t restSize = chunkSize - size;
  // A free chunk never follows another free chunk, so the one before it is in use.
  setHead(chunk, size | kPrevInUse);
  makeLastRemainder(rest);
  setHead(rest, restSize | kPrevInUse);
  setFoot(rest, restSize);
  return chunk;
}

DeviceHeap::Offset DeviceHeap::chunkOf(const void* payload) const {
  return static_cast<Offset>(static_cast<const std::byte*>(payload) - base_) - 8;
}

// --- bins ---------------------------------------------------------------------------------------

// Small chunks go to the front of their bin; large ones in front of the first chunk that is not
// larger, keeping the bin sorted by decreasing size from its front. Allocation reads bins from the
// back: the oldest small chunk, the smallest large one.
void DeviceHeap::placeInBin(Arena a, Offset chunk, std::uint32_t size) {
  const unsigned index = binIndex(size);
  binMap_ |= 1u << (index / kBinsPerBlock);
  Offset previous = binAt(index);
  Offset next = a.forward(previous);
  if (size >= kSmallLimit) {
    while (next != binAt(index) && size < a.sizeOf(next)) next = a.forward(next);
    previous = a.backward(next);
  }
  a.setBackward(chunk, previous);
  a.setForward(chunk, next);
  a.setBackward(next, chunk);
  a.setForward(previous, chunk);
}

// --- allocation ---------------------------------------------------------------------------------

// Takes `chunk`, the first chunk, off a fast list. The list's bit in the map stays set: clearing
// it here would make every request wait for the one before it to finish with the map.
inline DeviceHeap::Offset DeviceHeap::unpark(Arena a, unsigned list, Offset chunk) {
  fastLists_[list] = a.forward(chunk);
  a.setHead(chunk, a.head(chunk) & ~kParked);
  return chunk;
}

// A request of a fast size takes the chunk parked last on its list, or on the list of chunks 8
// bytes larger (too little to split, as with the bins); anything else goes to the bins. Which of
// the two lists holds a chunk changes from one request to the next, so the choice is made without
// a branch. The chunk's size comes back with it: a fast list's is known without reading the chunk.
inline DeviceHeap::Taken DeviceHeap::allocateChunk(Arena a, std::uint32_t size) {
  if (size <= kFastChunkBytes) {
    const unsigned list = size >> 3;
    const unsigned from = fastLists_[list] != 0 ? list : list + 1;
    if (const Offset chunk = fastLists_[from]; chunk != 0) {
      return {unpark(a, from, chunk), 8 * from};
    }
  }
  const Offset chunk = allocateFromBins(a, size);
  return {chunk, chunk == 0 ? 0 : a.sizeOf(chunk)};
}

DeviceHeap::Offset DeviceHeap::allocateFromBins(Arena a, std::uint32_t size) {
  unsigned index;
  if (size < kSmallRequestLimit) {
    // Exact fit from the bin of this size, or the next one (8 bytes more, too little to split).
    // Every chunk in these bins has the bin's size, known without reading the chunk.
    index = size >> 3;
    std::uint32_t victimSize = size;
    Offset bin = binAt(index);
    Offset victim = a.backward(bin);
    if (victim == bin) {
      victimSize += 8;
      bin = binAt(index + 1);
      victim = a.backward(bin);
    }
    if (victim != bin) {
      a.markInUseAt(victim + victimSize);
      a.unlink(victim);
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
    for (Offset victim = a.backward(bin); victim != bin; victim = a.backward(victim)) {
      const std::uint32_t victimSize = a.sizeOf(victim);
      if (victimSize >= size + kMinChunk) {
        tooLarge = true;
        break;
      }
      if (victimSize >= size) {
        a.unlink(victim);
        a.markInUseAt(victim + victimSize);
        return victim;
      }
    }
    if (!tooLarge) ++index;
  }

  // The last remainder: split it again if it can spare a chunk, take it if it fits closely,
  // otherwise file it in its bin.
  const Offset remainder = a.forward(kLastRemainderBin);
  if (remainder != kLastRemainderBin) {
    const std::uint32_t remainderSize = a.sizeOf(remainder);
    if (remainderSize >= size + kMinChunk) return a.splitFront(remainder, remainderSize, size);
    a.setForward(kLastRemainderBin, kLastRemainderBin);
    a.setBackward(kLastRemainderBin, kLastRemainderBin);
    if (remainderSize >= size) {
      a.markInUseAt(remainder + remainderSize);
      return remainder;
    }
    placeInBin(a, remainder, remainderSize);
  }

  // The bins above, unless the map shows them all empty.
  if ((binMap_ >> (index / kBinsPerBlock)) != 0) {
    if (const Offset found = searchBins(a, index, size)) return found;
  }

  // The top, grown if needed. It must keep at least a minimum chunk so that it always exists.
  // Parked chunks go back to the bins first, and the search starts again, when the top would
  // have to grow, and when a request above the fast sizes would be split from it: merged, they
  // may serve it instead.
  std::uint32_t topSize = a.sizeOf(top_);
  const bool topTooSmall = topSize < size + kMinChunk;
  if ((topTooSmall || size > kFastChunkBytes) && anyParked()) {
    consolidate(a);
    return allocateFromBins(a, size);
  }
  if (topTooSmall) {
    growArena(a, size);
    topSize = a.sizeOf(top_);
    if (topSize < size + kMinChunk) return 0;
  }
  const Offset victim = top_;
  a.setHead(victim, size | kPrevInUse);
  top_ = victim + size;
  a.setHead(top_, (topSize - size) | kPrevInUse);
  return victim;
}

// Searches the bins from `index` upwards for the first chunk of at least `size` bytes, skipping
// blocks of four bins the map shows empty. A block found empty has its map bit cleared.
DeviceHeap::Offset DeviceHeap::searchBins(Arena a, unsigned index, std::uint32_t size) {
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
      for (Offset victim = a.backward(bin); victim != bin; victim = a.backward(victim)) {
        const std::uint32_t victimSize = a.sizeOf(victim);
        if (victimSize < size) continue;
        a.unlink(victim);
        if (victimSize >= size + kMinChunk) return a.splitFront(victim, victimSize, size);
        a.markInUseAt(victim + victimSize);
        return victim;
      }
    }
    bool empty = true;
    for (unsigned i = block * kBinsPerBlock; i < blockEnd; ++i) {
      if (a.forward(binAt(i)) != binAt(i)) empty = false;
    }
    if (empty) binMap_ &= ~(1u << block);
  }
  return 0;
}

// Moves the break up by the request plus a minimum chunk, in whole pages, adding the new space to
// the top. Growth past the end of the arena does not happen; the caller then finds the top too
// small.
void DeviceHeap::growArena(Arena a, std::uint32_t size) {
  const std::uint32_t growth = (size + kMinChunk + kPageMask) & ~kPageMask;
  if (growth > limit_ - break_) return;
  break_ += growth;
  a.setHead(top_, (a.sizeOf(top_) + growth) | kPrevInUse);
}

// --- release ------------------------------------------------------------------------------------

// `header` is the chunk's size word, already read by the caller. A chunk at the edge of the top
// goes back into the top: parked there, it would only keep the top short. Otherwise a chunk of a
// fast size is parked on its list, marked in its own size word and left in use for its
// neighbours.
inline void DeviceHeap::releaseChunk(Arena a, Offset chunk, std::uint32_t header) {
  const std::uint32_t size = header & ~kPrevInUse;
  if (chunk + size == top_) {
    if ((header & kPrevInUse) != 0) {
      a.setHead(chunk, (size + a.sizeOf(top_)) | kPrevInUse);
      top_ = chunk;
      return;
    }
  } else if (size <= kFastChunkBytes) {
    const unsigned list = size >> 3;
    a.setForward(chunk, fastLists_[list]);
    a.setHead(chunk, header | kParked);
    fastLists_[list] = chunk;
    fastMap_ |= std::uint64_t{1} << list;
    return;
  }
  mergeIntoBins(a, chunk, header);
}

// Frees a chunk for real: it merges with a free chunk on either side and goes to the top, the
// last remainder or its bin. A parked neighbour counts as in use.
void DeviceHeap::mergeIntoBins(Arena a, Offset chunk, std::uint32_t header) {
  std::uint32_t size = header & ~kPrevInUse;
  const Offset next = chunk + size;
  const std::uint32_t nextHead = a.head(next);
  const std::uint32_t nextSize = nextHead & ~kFlags;

  if (next == top_) {
    size += nextSize;
    if ((header & kPrevInUse) == 0) {
      const std::uint32_t previousSize = a.word(chunk);
      chunk -= previousSize;
      size += previousSize;
      a.unlink(chunk);
    }
    a.setHead(chunk, size | kPrevInUse);
    top_ = chunk;
    return;
  }

  a.setHead(next, nextHead & ~kPrevInUse);  // this chunk is no longer in use
  bool isLastRemainder = false;
  if ((header & kPrevInUse) == 0) {
    const std::uint32_t previousSize = a.word(chunk);
    chunk -= previousSize;
    size += previousSize;
    // A merge with the last remainder stays the last remainder, where it is.
    if (a.forward(chunk) == kLastRemainderBin) {
      isLastRemainder = true;
    } else {
      a.unlink(chunk);
    }
  }
  if ((a.head(next + nextSize) & kPrevInUse) == 0) {
    size += nextSize;
    if (!isLastRemainder && a.forward(next) == kLastRemainderBin) {
      isLastRemainder = true;
      a.makeLastRemainder(chunk);
    } else {
      a.unlink(next);
    }
  }
  a.setHead(chunk, size | kPrevInUse);
  a.setFoot(chunk, size);
  if (!isLastRemainder) placeInBin(a, chunk, size);
}

// Whether any chunk is parked. The bits of lists found empty are cleared on the way.
bool DeviceHeap::anyParked() {
  for (std::uint64_t map = fastMap_; map != 0; map &= map - 1) {
    const auto list = static_cast<unsigned>(std::countr_zero(map));
    if (fastLists_[list] != 0) return true;
    fastMap_ &= ~(std::uint64_t{1} << list);
  }
  return false;
}

// Empties every fast list into the bins. Parked neighbours merge in whatever order they come:
// each one merges with those freed before it.
void DeviceHeap::consolidate(Arena a) {
  for (std::uint64_t map = fastMap_; map != 0; map &= map - 1) {
    const auto list = static_cast<unsigned>(std::countr_zero(map));
    Offset chunk = fastLists_[list];
    fastLists_[list] = 0;
    while (chunk != 0) {
      const Offset next = a.forward(chunk);
      mergeIntoBins(a, chunk, a.head(chunk) & ~kParked);
      chunk = next;
    }
  }
  fastMap_ = 0;
}

// --- public entry points ------------------------------------------------------------------------

void* DeviceHeap::allocate(std::size_t n) {
  if (n > kArenaBytes) return nullptr;
  const auto size = static_cast<std::uint32_t>(chunkSizeFor(n));
  const Arena a = words();
  KernelLock::Guard guard(lock_);
  const Offset chunk = allocateChunk(a, size).chunk;
  return chunk == 0 ? nullptr : a.base + chunk + 8;
}

void DeviceHeap::release(void* payload) {
  if (payload == nullptr) return;
  const Arena a = words();
  const Offset chunk = chunkOf(payload);
  KernelLock::Guard guard(lock_);
  const std::uint32_t header = a.head(chunk);
  assert(chunk >= kChunkStart && chunk < top_);
  assert((header & kParked) == 0 && "released twice");
  assert((a.head(chunk + (header & ~kFlags)) & kPrevInUse) != 0 && "released twice");
  releaseChunk(a, chunk, header);
}

void* DeviceHeap::newObject(std::size_t size) {
  if (size > kArenaBytes) return nullptr;
  const auto chunkSize = static_cast<std::uint32_t>(chunkSizeFor(size + kCountWordBytes));
  const Arena a = words();
  Offset chunk;
  {
    KernelLock::Guard guard(lock_);
    const Taken taken = allocateChunk(a, chunkSize);
    chunk = taken.chunk;
    if (chunk == 0) return nullptr;
    // A chunk up to 15 bytes larger may have been taken whole; its full size is in use.
    bytesInUse_ += static_cast<std::int32_t>(taken.size);
    if (bytesInUse_ > peakBytesInUse_) peakBytesInUse_ = bytesInUse_;
    neededBytesInUse_ += static_cast<std::int32_t>(chunkSize);
    if (neededBytesInUse_ > peakNeededBytesInUse_) peakNeededBytesInUse_ = neededBytesInUse_;
  }
  std::byte* const payload = a.base + chunk + 8;
  ::new (payload) std::int32_t(-1);
  a.setWord(chunk + 8 + kNeededWordAt, chunkSize);
  return payload + kCountWordBytes;
}

void DeviceHeap::deleteObject(void* object) {
  if (object == nullptr) return;
  const Arena a = words();
  const Offset chunk = chunkOf(static_cast<std::byte*>(object) - kCountWordBytes);
  KernelLock::Guard guard(lock_);
  const std::uint32_t header = a.head(chunk);
  const std::uint32_t size = header & ~kPrevInUse;
  assert(chunk >= kChunkStart && chunk < top_);
  assert((header & kParked) == 0 && "deleted twice");
  assert((a.head(chunk + size) & kPrevInUse) != 0 && "deleted twice");
  bytesInUse_ -= static_cast<std::int32_t>(size);
  // Read before the release: a freed chunk keeps its bin links where the count word was.
  neededBytesInUse_ -= static_cast<std::int32_t>(a.word(chunk + 8 + kNeededWordAt));
  releaseChunk(a, chunk, header);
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

std::int32_t DeviceHeap::neededBytesInUse() const {
  KernelLock::Guard guard(lock_);
  return neededBytesInUse_;
}

std::int32_t DeviceHeap::peakNeededBytesInUse() const {
  KernelLock::Guard guard(lock_);
  return peakNeededBytesInUse_;
}

std::size_t DeviceHeap::arenaBytesUsed() const {
  KernelLock::Guard guard(lock_);
  return break_;
}

std::size_t DeviceHeap::chunkSizeOf(const void* payload) const {
  KernelLock::Guard guard(lock_);
  return words().sizeOf(chunkOf(payload));
}

// --- consistency --------------------------------------------------------------------------------

bool DeviceHeap::isConsistent() const {
  KernelLock::Guard guard(lock_);
  return checkArena();
}

bool DeviceHeap::checkArena() const {
  const Arena a = words();
  const Offset end = kChunkStart + break_;
  if (break_ > limit_ || top_ < kChunkStart || top_ > end) return false;
  if ((a.head(top_) & kFlags) != kPrevInUse) return false;
  if (top_ + a.sizeOf(top_) != end) return false;
  if (break_ != 0 && a.sizeOf(top_) < kMinChunk) return false;

  // Every chunk in address order, counting the free ones and the parked ones.
  std::uint32_t freeChunks = 0;
  std::uint32_t parkedChunks = 0;
  std::uint32_t chunks = 0;
  if ((a.head(kChunkStart) & kPrevInUse) == 0) return false;
  for (Offset chunk = kChunkStart; chunk != top_;) {
    const std::uint32_t header = a.head(chunk);
    const std::uint32_t size = header & ~kFlags;
    if ((header & kFlags & ~(kPrevInUse | kParked)) != 0) return false;
    if (size < kMinChunk || size % kAlignment != 0 || size > top_ - chunk) return false;
    const Offset next = chunk + size;
    const bool isFree = (a.head(next) & kPrevInUse) == 0;
    if (isFree) {
      // Free: its footer matches, and it has no free neighbour (the one after it is in use, or
      // is the top, because the top's previous-in-use bit is set).
      ++freeChunks;
      if (a.word(next) != size) return false;
      if ((header & kPrevInUse) == 0) return false;
    }
    if ((header & kParked) != 0) {
      // Parked: in use for its neighbours, and of a fast size.
      if (isFree || size > kFastChunkBytes) return false;
      ++parkedChunks;
    }
    ++chunks;
    chunk = next;
  }
  if (!checkFastLists(parkedChunks)) return false;

  const auto isFreeChunk = [&](Offset chunk) {
    if (chunk < kChunkStart || chunk >= top_ || chunk % kAlignment != 0) return false;
    const std::uint32_t size = a.sizeOf(chunk);
    if (size < kMinChunk || size > top_ - chunk) return false;
    return (a.head(chunk + size) & kPrevInUse) == 0;
  };

  // Every bin: well linked, holding free chunks of its sizes, large bins in decreasing order.
  std::uint32_t binned = 0;
  for (unsigned index = 0; index < kBinCount; ++index) {
    const Offset bin = binAt(index);
    std::uint32_t previousSize = 0xFFFFFFFFu;
    std::uint32_t steps = 0;
    for (Offset chunk = a.forward(bin); chunk != bin; chunk = a.forward(chunk)) {
      if (++steps > chunks + 1) return false;  // a cycle not through the header
      if (!isFreeChunk(chunk)) return false;
      if (a.backward(a.forward(chunk)) != chunk || a.forward(a.backward(chunk)) != chunk)
        return false;
      const std::uint32_t size = a.sizeOf(chunk);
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

// Every fast list holds parked chunks of its size only, the map covers every non-empty list, the
// list past the last stays empty, and together the lists hold all `parked` chunks of the arena walk, each once: a chunk
// met twice would make its list a cycle, which the step count stops.
bool DeviceHeap::checkFastLists(std::uint32_t parked) const {
  const Arena a = words();
  if (fastLists_[kFastListCount] != 0) return false;
  std::uint32_t listed = 0;
  for (unsigned list = 0; list < kFastListCount; ++list) {
    const bool mapped = (fastMap_ >> list & 1) != 0;
    if (fastLists_[list] != 0 && !mapped) return false;
    for (Offset chunk = fastLists_[list]; chunk != 0; chunk = a.forward(chunk)) {
      if (++listed > parked) return false;
      if (chunk < kChunkStart || chunk >= top_ || chunk % kAlignment != 0) return false;
      const std::uint32_t header = a.head(chunk);
      if ((header & kParked) == 0 || (header & ~kFlags) != 8 * list) return false;
    }
  }
  return listed == parked;
}

// --- the firmware's heap ------------------------------------------------------------------------

namespace {
// In .bss: the host commits the pages only as the heap grows into them.
alignas(DeviceHeap::kPageBytes) std::byte
    deviceArena[DeviceHeap::kBinTableBytes + DeviceHeap::kArenaBytes];
}  // namespace

DeviceHeap& deviceHeap() {
  static DeviceHeap heap(deviceArena, kernelLock());
  return heap;
}

}  // namespace r50

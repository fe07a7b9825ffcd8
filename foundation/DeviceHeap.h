#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "kernel/KernelLock.h"

namespace r50 {

// The firmware's own heap. Every firmware object lives in one private arena, never in the host's
// allocator, so memory use, fragmentation and exhaustion behave as on the unit.
//
// The arena is a contiguous range that grows like sbrk: a break offset that only increases, in
// whole 4096-byte pages, up to at most kArenaBytes of chunk space. Inside it a boundary-tag
// allocator of the classic segregated-bin kind hands out chunks:
//
//   chunk:  u32 previous size | u32 size (bit 0: previous chunk in use; bit 1: parked) | payload
//
// The payload of a chunk in use starts 8 bytes into the chunk and its last 4 bytes overlap the
// next chunk's previous-size word, so a chunk costs 4 bytes of overhead. A free chunk holds
// {forward, backward} bin links after its size and repeats its size at its end. The minimum chunk
// is 16 bytes. As on the unit, which is a 32-bit machine, the bin links are 32-bit values: here
// they are offsets into the arena rather than host pointers.
//
// Free chunks sit in 128 circular lists (bins). Chunks below 512 bytes have one bin per size;
// larger ones share bins sorted by decreasing size. The chunk at the end of the arena (the top)
// stands apart and is split for requests no bin can serve; the remainder of the last split (the
// last remainder) is kept in bin 1 and tried first for the next request. The bin headers live at
// the front of the arena (kBinTableBytes) as fake chunks, so a link can name a bin header like a
// chunk; chunk space starts after them.
//
// In front of the bins sit the fast lists, one per chunk size up to kFastChunkBytes (every size
// that has a bin of its own): singly linked LIFO lists through the first payload word, their
// heads in the heap object. A released chunk of such a size is parked on its list instead of
// being freed: it is not merged and stays in use as far as its neighbours can tell, and bit 1 of
// its own size word marks it as parked. Only a chunk at the edge of the top goes straight back
// into the top. A request of a fast size first takes the chunk parked last on its own list, or on
// the list 8 bytes up (too little to split, as with the bins), so the objects the firmware
// creates and deletes all the time cost a push and a pop.
//
// Parked chunks go back to the normal path, each merging with its free neighbours, before a
// request is served from the top in either of two cases: the top would have to grow (or the
// request fail), or the request is above the fast sizes and no bin could serve it. The search
// then starts again. Memory parked on the fast lists is therefore never a reason to grow the
// arena or to report exhaustion, and freed neighbours are merged before the arena grows.
//
// On top of the chunks, the firmware's new/delete (newObject/deleteObject) put a reference-count
// word in front of every object and keep two statistics: bytes in use (the chunk sizes of all
// live firmware objects) and the peak of that figure. A parked chunk holds no object and does not
// count as in use.
//
// Bytes in use depend on how the arena happens to be cut up: a request is served by a chunk 8
// bytes larger than it needs when only such a chunk is free (parked one size up, or too small to
// split), so the same live objects may count 8 bytes more or less per object from one moment or
// one run to the next. Beside it the heap keeps the bytes those objects need (each object's
// chunkSizeFor of its request) and their peak: figures that only the objects themselves decide.
// The host's checks compare those. The count word takes the first 4 of the kCountWordBytes in
// front of an object; the next 4 (padding on the 64-bit host) keep the size its request needed.
//
// Tasks, hosted servers and interrupt-context code all allocate, so every entry point runs under
// the kernel lock given at construction.
//
// Exhaustion is reported by a null result, never by an exception or an abort. Releasing a pointer
// that did not come from this heap, or releasing twice, is outside the design; debug builds
// assert on what they can detect cheaply.
class DeviceHeap {
 public:
  // Chunk space of the firmware's arena, as much as the unit gives its heap.
  static constexpr std::size_t kArenaBytes = 6 * 1024 * 1024;
  static constexpr std::size_t kBinCount = 128;
  // The front of every arena holds the bin headers; chunk space follows.
  static constexpr std::size_t kBinTableBytes = 8 + 8 * kBinCount;
  // The arena grows in whole pages.
  static constexpr std::size_t kPageBytes = 4096;
  static constexpr std::size_t kMinChunkBytes = 16;
  // Released chunks up to this size are parked on the fast lists: every size with a bin of its
  // own.
  static constexpr std::size_t kFastChunkBytes = 504;
  // Every payload, and every object from newObject, is aligned to this. Firmware classes that
  // live in the heap therefore need alignof(T) <= kAlignment.
  static constexpr std::size_t kAlignment = 8;
  // The reference-count word in front of an object. On the unit it is 4 bytes; the 64-bit host
  // pads it to 8 so the object after it stays 8-aligned.
  static constexpr std::size_t kCountWordBytes = 8;

  // `arena` must be 8-aligned and hold at least kBinTableBytes + kPageBytes bytes. Chunk space is
  // the rest of it, capped at kArenaBytes.
  DeviceHeap(std::span<std::byte> arena, KernelLock& lock);
  DeviceHeap(const DeviceHeap&) = delete;
  DeviceHeap& operator=(const DeviceHeap&) = delete;

  // A chunk payload of at least n bytes, or nullptr when the arena is exhausted.
  void* allocate(std::size_t n);
  // Returns a payload from allocate() to the heap; nullptr is ignored.
  void release(void* payload);

  // The firmware's new: an object of `size` bytes behind a reference-count word set to -1 (no
  // holder yet), counted in the statistics. nullptr when the arena is exhausted.
  void* newObject(std::size_t size);
  // The firmware's delete for an object from newObject; nullptr is ignored.
  void deleteObject(void* object);
  // The count word in front of an object from newObject.
  static std::int32_t& referenceCount(void* object);

  // Sum of the chunk sizes of all live objects from newObject, and the highest it has been.
  std::int32_t bytesInUse() const;
  std::int32_t peakBytesInUse() const;
  // Sum over the live objects from newObject of the chunk size each one's request needs,
  // chunkSizeFor(size + kCountWordBytes), and the highest it has been: bytes in use without the
  // 8 bytes a request takes beyond its need when only a chunk one size up is free. The same live
  // objects always give the same figure, whichever chunks they were given.
  std::int32_t neededBytesInUse() const;
  std::int32_t peakNeededBytesInUse() const;
  // The break offset: how many bytes of chunk space the arena has grown to.
  std::size_t arenaBytesUsed() const;
  // True for an address inside this heap's arena: only such objects carry a reference count.
  bool contains(const void* address) const {
    const auto* byte = static_cast<const std::byte*>(address);
    return byte >= base_ && byte < base_ + kBinTableBytes + limit_;
  }
  // Size of the chunk holding a payload from allocate(). For an object from newObject, its
  // payload starts kCountWordBytes before the object.
  std::size_t chunkSizeOf(const void* payload) const;

  // Walks the whole arena, every bin and every fast list and checks the allocator's invariants:
  // chunk sizes and boundary tags agree, no two free chunks touch, every free chunk is in exactly
  // the bin its size belongs to, large bins are sorted, the bin map covers every non-empty bin,
  // every parked chunk is on exactly the fast list of its size and every fast list holds only
  // parked chunks, and the top ends at the break. Linear in the number of chunks: a debugging
  // aid, not for the hot path.
  bool isConsistent() const;

  // Chunk size that serves a raw request of n bytes (n <= kArenaBytes).
  static constexpr std::size_t chunkSizeFor(std::size_t n) {
    const std::size_t size = (n + 11) & ~std::size_t{7};
    return size < kMinChunkBytes ? kMinChunkBytes : size;
  }

  // The bin a free chunk of this size belongs to.
  static constexpr unsigned binIndex(std::size_t chunkSize) {
    const std::size_t blocks = chunkSize >> 9;  // the size in whole 512-byte units
    if (blocks == 0) return static_cast<unsigned>(chunkSize >> 3);
    if (blocks <= 4) return static_cast<unsigned>(56 + (chunkSize >> 6));
    if (blocks <= 20) return static_cast<unsigned>(91 + (chunkSize >> 9));
    if (blocks <= 84) return static_cast<unsigned>(110 + (chunkSize >> 12));
    if (blocks <= 340) return static_cast<unsigned>(119 + (chunkSize >> 15));
    if (blocks <= 1364) return static_cast<unsigned>(124 + (chunkSize >> 18));
    return 126;
  }

 private:
  // Chunks and bin headers are named by their offset from the start of the arena.
  using Offset = std::uint32_t;

  // The arena's words and the chunk fields in them. The hot paths hold one of these in a local,
  // so the arena's base stays in a register: stores into the arena are byte copies, which could
  // otherwise alias the heap's own members and force the base to be reloaded after each one.
  struct Arena {
    std::byte* base;

    std::uint32_t word(Offset at) const;
    void setWord(Offset at, std::uint32_t value) const;
    std::uint32_t head(Offset chunk) const { return word(chunk + 4); }
    std::uint32_t sizeOf(Offset chunk) const;
    void setHead(Offset chunk, std::uint32_t value) const { setWord(chunk + 4, value); }
    void setFoot(Offset chunk, std::uint32_t size) const { setWord(chunk + size, size); }
    Offset forward(Offset chunk) const { return word(chunk + 8); }
    Offset backward(Offset chunk) const { return word(chunk + 12); }
    void setForward(Offset chunk, Offset to) const { setWord(chunk + 8, to); }
    void setBackward(Offset chunk, Offset to) const { setWord(chunk + 12, to); }
    void markInUseAt(Offset next) const;
    void unlink(Offset chunk) const;
    void makeLastRemainder(Offset chunk) const;
    Offset splitFront(Offset chunk, std::uint32_t chunkSize, std::uint32_t size) const;
  };

  // One fast list per chunk size up to kFastChunkBytes, indexed by size / 8; the first two,
  // below the minimum chunk, stay empty. An empty list holds 0, which is never a chunk.
  static constexpr unsigned kFastListCount = kFastChunkBytes / 8 + 1;
  static_assert(kFastChunkBytes % 8 == 0 && kFastChunkBytes >= kMinChunkBytes);
  static_assert(kFastListCount <= 64, "the fast map has one bit per list");

  Arena words() const { return Arena{base_}; }
  Offset chunkOf(const void* payload) const;
  struct Taken {
    Offset chunk;  // 0 when nothing could serve the request
    std::uint32_t size;
  };
  Taken allocateChunk(Arena a, std::uint32_t size);
  Offset unpark(Arena a, unsigned list, Offset chunk);
  Offset allocateFromBins(Arena a, std::uint32_t size);
  Offset searchBins(Arena a, unsigned index, std::uint32_t size);
  void growArena(Arena a, std::uint32_t size);
  void releaseChunk(Arena a, Offset chunk, std::uint32_t header);
  void mergeIntoBins(Arena a, Offset chunk, std::uint32_t header);
  void placeInBin(Arena a, Offset chunk, std::uint32_t size);
  bool anyParked();
  void consolidate(Arena a);
  bool checkArena() const;
  bool checkFastLists(std::uint32_t parked) const;

  std::byte* const base_;
  KernelLock& lock_;
  std::uint32_t limit_;  // chunk space the arena may grow to
  std::uint32_t break_ = 0;
  Offset top_;
  std::uint32_t binMap_ = 0;  // one bit per block of 4 bins that may hold a chunk
  std::int32_t bytesInUse_ = 0;
  std::int32_t peakBytesInUse_ = 0;
  std::int32_t neededBytesInUse_ = 0;
  std::int32_t peakNeededBytesInUse_ = 0;
  // One bit per fast list that may hold a chunk: set when a chunk is parked, cleared only when
  // the lists are emptied into the bins. A clear bit means an empty list.
  std::uint64_t fastMap_ = 0;
  // The fast lists, and one more that stays empty: the list 8 bytes above the largest fast size.
  Offset fastLists_[kFastListCount + 1] = {};
};

// The firmware's heap: a static arena of kArenaBytes of chunk space (untouched pages cost the
// host nothing) under the process's kernel lock.
DeviceHeap& deviceHeap();

// Base of every firmware class whose objects live in the device heap. Its class-level new and
// delete (and the array forms) go to deviceHeap(): each object gets its reference-count word and
// counts in the heap's statistics.
//
// The allocation functions are non-throwing: when the arena is exhausted they return null, the
// new-expression yields null and the constructor is not run. Callers check the result, as on the
// unit. For an array of a class with a destructor, the compiler's element-count cookie follows the
// count word inside the block.
//
// Firmware classes in the device heap need alignof(T) <= DeviceHeap::kAlignment (8): the heap
// cannot place an object on a wider boundary. A class aligned wider than the host's default new
// alignment (16) fails to compile; one aligned to exactly 16 cannot be told apart from here and
// must not derive from HeapObject.
//
// Deliberately, no standard-library allocator over the device heap is offered: containers need an
// allocator that throws on exhaustion, and the firmware never throws.
struct HeapObject {
  static void* operator new(std::size_t size) noexcept { return deviceHeap().newObject(size); }
  static void* operator new[](std::size_t size) noexcept { return deviceHeap().newObject(size); }
  static void operator delete(void* object) noexcept { deviceHeap().deleteObject(object); }
  static void operator delete[](void* object) noexcept { deviceHeap().deleteObject(object); }

  // Declaring the class forms hides the global placement form; keep it available.
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  // Chosen by the compiler only for over-aligned classes; instantiating them stops the build.
  // (A deleted declaration would not do: some compilers then fall back to the forms above.)
  template <class Unused = void>
  static void* operator new(std::size_t, std::align_val_t) noexcept {
    static_assert(kOverAligned<Unused>, "device heap objects are 8-aligned: alignof must be <= 8");
    return nullptr;
  }
  template <class Unused = void>
  static void* operator new[](std::size_t, std::align_val_t) noexcept {
    static_assert(kOverAligned<Unused>, "device heap objects are 8-aligned: alignof must be <= 8");
    return nullptr;
  }

 private:
  template <class>
  static constexpr bool kOverAligned = false;
};

}  // namespace r50

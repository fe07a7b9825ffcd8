#include "foundation/DeviceHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "kernel/KernelLock.h"

namespace r50 {
namespace {

constexpr std::size_t KiB = 1024;

// A heap on its own arena with its own lock (left disabled unless a test enables it).
struct TestHeap {
  explicit TestHeap(std::size_t chunkSpace = 64 * KiB)
      : bytes(DeviceHeap::kBinTableBytes + chunkSpace), heap(bytes, lock) {}

  std::byte* chunkSpace() { return bytes.data() + DeviceHeap::kBinTableBytes; }
  // The payload address of the first chunk in chunk space.
  std::byte* firstPayload() { return chunkSpace() + 8; }
  // Raw request whose chunk is exactly `chunkSize` bytes.
  void* allocateChunk(std::size_t chunkSize) { return heap.allocate(chunkSize - 4); }
  // A request larger than all chunk space. Before it fails, every chunk parked on a fast list
  // goes back to the bins, merged with its free neighbours.
  void unparkAll() { EXPECT_EQ(heap.allocate(bytes.size()), nullptr); }
  // Takes all of the top but its minimum chunk, so that the next request the bins cannot serve
  // would grow the arena. `inUse` is the sum of all chunks taken so far.
  void* fillTop(std::size_t inUse) {
    const std::size_t top = heap.arenaBytesUsed() - inUse;
    return top >= 2 * DeviceHeap::kMinChunkBytes ? allocateChunk(top - DeviceHeap::kMinChunkBytes)
                                                 : nullptr;
  }

  KernelLock lock;
  std::vector<std::byte> bytes;
  DeviceHeap heap;
};

std::byte* bytePtr(void* p) {
  return static_cast<std::byte*>(p);
}

void fill(void* p, std::size_t n, unsigned seed) {
  auto* bytes = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(seed * 131 + i * 7);
}

bool holds(const void* p, std::size_t n, unsigned seed) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed * 131 + i * 7)) return false;
  }
  return true;
}

// --- chunk sizes and bins ---------------------------------------------------------------------

TEST(DeviceHeapLayout, RequestsMapToChunksWithFourBytesOverhead) {
  struct Case {
    std::size_t request;
    std::size_t chunk;
  };
  const Case cases[] = {{0, 16},    {1, 16},    {12, 16},   {13, 24},   {20, 24},   {21, 32},
                        {100, 104}, {500, 504}, {501, 512}, {508, 512}, {509, 520}, {4092, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(DeviceHeap::chunkSizeFor(c.request), c.chunk);

    // The payload really holds the request: its last bytes overlap the next chunk's
    // previous-size word, and filling it to the end must leave that chunk's size intact.
    TestHeap t;
    void* a = t.heap.allocate(c.request);
    void* b = t.heap.allocate(24);
    ASSERT_NE(t.heap.allocate(0), nullptr);  // keeps b away from the top
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t.heap.chunkSizeOf(a), c.chunk);
    fill(b, 24, 2);
    fill(a, c.request, 1);
    EXPECT_EQ(t.heap.chunkSizeOf(b), 32u);
    EXPECT_TRUE(holds(b, 24, 2));
    // Freeing a (once parked chunks are back in the bins) writes its size over its own last
    // bytes; b then merges back into it.
    t.heap.release(a);
    t.heap.release(b);
    t.unparkAll();
    EXPECT_TRUE(t.heap.isConsistent());
    EXPECT_EQ(t.heap.allocate(c.request + 24), a);
  }
}

TEST(DeviceHeapLayout, BinIndexAtEveryBoundary) {
  struct Case {
    std::size_t chunkSize;
    unsigned bin;
  };
  const Case cases[] = {
      {16, 2},       {24, 3},
      {504, 63},     {511, 63},
      {512, 64},     {575, 64},
      {576, 65},     {2559, 95},
      {2560, 96},    {3071, 96},
      {3072, 97},    {10751, 111},
      {10752, 112},  {12287, 112},
      {12288, 113},  {43519, 120},
      {43520, 120},  {65535, 120},
      {65536, 121},  {174591, 124},
      {174592, 124}, {262143, 124},
      {262144, 125}, {698879, 126},
      {698880, 126}, {DeviceHeap::kArenaBytes, 126},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceHeap::binIndex(c.chunkSize), c.bin) << "chunk size " << c.chunkSize;
  }

  // Over every possible chunk size the bins never go backwards, so a search upwards from a
  // chunk's bin never misses a larger chunk; bins 0 and 1 and 127 never hold a chunk.
  unsigned previous = 0;
  for (std::size_t size = 16; size <= DeviceHeap::kArenaBytes; size += 8) {
    const unsigned bin = DeviceHeap::binIndex(size);
    ASSERT_GE(bin, previous) << "chunk size " << size;
    ASSERT_GE(bin, 2u);
    ASSERT_LE(bin, 126u);
    previous = bin;
  }
}

// --- firmware new and delete ------------------------------------------------------------------

TEST(DeviceHeapObjects, NewZeroGivesDistinctSixteenByteChunks) {
  TestHeap t;
  void* a = t.heap.newObject(0);
  void* b = t.heap.newObject(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  for (void* object : {a, b}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % DeviceHeap::kAlignment, 0u);
    EXPECT_EQ(t.heap.chunkSizeOf(bytePtr(object) - DeviceHeap::kCountWordBytes), 16u);
    EXPECT_EQ(DeviceHeap::referenceCount(object), -1);
  }
  EXPECT_EQ(t.heap.bytesInUse(), 32);
  // Only objects inside the arena carry a count word.
  int onTheStack = 0;
  EXPECT_TRUE(t.heap.contains(a));
  EXPECT_FALSE(t.heap.contains(&onTheStack));
  EXPECT_FALSE(t.heap.contains(t.bytes.data() + t.bytes.size()));
  t.heap.deleteObject(a);
  t.heap.deleteObject(b);
  EXPECT_EQ(t.heap.bytesInUse(), 0);
  EXPECT_TRUE(t.heap.isConsistent());
}

TEST(DeviceHeapObjects, StatisticsFollowChunkSizesAndPeakStays) {
  TestHeap t;
  void* a = t.heap.newObject(100);  // 100 + count word + header -> chunk of 112
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(t.heap.bytesInUse(), 112);
  EXPECT_EQ(t.heap.peakBytesInUse(), 112);
  void* b = t.heap.newObject(50);  // chunk of 64
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(t.heap.bytesInUse(), 176);

  t.heap.deleteObject(a);
  EXPECT_EQ(t.heap.bytesInUse(), 64);
  EXPECT_EQ(t.heap.peakBytesInUse(), 176);
  t.heap.deleteObject(nullptr);
  t.heap.release(nullptr);
  EXPECT_EQ(t.heap.bytesInUse(), 64);
  t.heap.deleteObject(b);
  EXPECT_EQ(t.heap.bytesInUse(), 0);
  EXPECT_EQ(t.heap.peakBytesInUse(), 176);

  // Raw chunks are not firmware objects and do not count.
  void* raw = t.heap.allocate(1000);
  EXPECT_EQ(t.heap.bytesInUse(), 0);
  t.heap.release(raw);
}

// An object whose request is served by a chunk 8 bytes larger than it needs (parked one size up,
// or free and too small to split) counts that chunk in bytes in use, but only its need in the
// needed figure: the same objects need the same bytes whatever chunks the arena had free. The
// object's own bytes, up to the last one it asked for, are its to write.
TEST(DeviceHeapObjects, NeededBytesCountTheRequestNotTheChunkItGot) {
  struct Case {
    const char* name;
    std::size_t spare;      // chunk size of an object deleted before the request
    std::size_t size;       // the object asked for
    std::size_t needed;     // the chunk size that request needs
    std::size_t received;   // the chunk it gets
  };
  const Case cases[] = {
      {"parked one size up", 56, 36, 48, 56},
      {"parked at its own size", 48, 36, 48, 48},
      {"free, too small to split", 1032, 1012, 1024, 1032},
      {"free and split", 1048, 1012, 1024, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHeap t;
    void* spare = t.heap.newObject(c.spare - DeviceHeap::kCountWordBytes - 4);
    void* guard = t.heap.newObject(0);  // keeps the spare chunk off the top
    ASSERT_NE(spare, nullptr);
    ASSERT_NE(guard, nullptr);
    t.heap.deleteObject(spare);
    EXPECT_EQ(t.heap.neededBytesInUse(), 16);
    EXPECT_EQ(t.heap.bytesInUse(), 16);

    void* object = t.heap.newObject(c.size);
    ASSERT_EQ(object, spare);
    EXPECT_EQ(t.heap.chunkSizeOf(bytePtr(object) - DeviceHeap::kCountWordBytes), c.received);
    EXPECT_EQ(t.heap.bytesInUse(), 16 + static_cast<std::int32_t>(c.received));
    EXPECT_EQ(t.heap.neededBytesInUse(), 16 + static_cast<std::int32_t>(c.needed));
    EXPECT_EQ(t.heap.peakNeededBytesInUse(), static_cast<std::int32_t>(std::max(c.spare, c.needed)) + 16);
    std::memset(object, 0xA5, c.size);
    EXPECT_EQ(DeviceHeap::referenceCount(object), -1);

    t.heap.deleteObject(object);
    EXPECT_EQ(t.heap.neededBytesInUse(), 16);
    EXPECT_EQ(t.heap.bytesInUse(), 16);
    t.heap.deleteObject(guard);
    EXPECT_EQ(t.heap.neededBytesInUse(), 0);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

TEST(DeviceHeapObjects, CountWordStartsAtMinusOneEvenInReusedMemory) {
  TestHeap t;
  void* a = t.heap.newObject(40);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(DeviceHeap::referenceCount(a), -1);
  DeviceHeap::referenceCount(a) = 3;
  t.heap.deleteObject(a);
  void* again = t.heap.newObject(40);
  ASSERT_EQ(again, a);
  EXPECT_EQ(DeviceHeap::referenceCount(again), -1);
  t.heap.deleteObject(again);
}

// --- merging ----------------------------------------------------------------------------------

// Two neighbouring chunks, freed in either order, serve a request of their combined size from the
// same place without growing the arena, though the top has no room left: parked on fast lists or
// not, freed neighbours merge before the arena grows. A guard behind them keeps them away from
// the top.
TEST(DeviceHeapMerging, NeighboursMergeInEitherOrder) {
  struct Case {
    std::size_t first;
    std::size_t second;
    bool secondFreedFirst;
  };
  const Case cases[] = {
      {40, 40, false},     {40, 40, true},     {200, 304, false}, {200, 304, true},
      {3000, 5000, false}, {3000, 5000, true}, {16, 2048, false}, {2048, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.first << "+" << c.second << " reversed " << c.secondFreedFirst);
    TestHeap t;
    void* a = t.allocateChunk(c.first);
    void* b = t.allocateChunk(c.second);
    void* guard = t.heap.allocate(8);
    ASSERT_NE(guard, nullptr);
    fill(guard, 8, 9);
    ASSERT_NE(t.fillTop(c.first + c.second + 16), nullptr);
    const std::size_t grown = t.heap.arenaBytesUsed();
    if (c.secondFreedFirst) std::swap(a, b);
    t.heap.release(a);
    t.heap.release(b);
    ASSERT_TRUE(t.heap.isConsistent());

    void* merged = t.allocateChunk(c.first + c.second);
    EXPECT_EQ(merged, t.firstPayload());
    EXPECT_EQ(t.heap.chunkSizeOf(merged), c.first + c.second);
    EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
    EXPECT_TRUE(holds(guard, 8, 9));
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

TEST(DeviceHeapMerging, FreeingBetweenTwoFreeChunksJoinsAllThree) {
  TestHeap t;
  void* a = t.allocateChunk(104);
  void* b = t.allocateChunk(600);
  void* c = t.allocateChunk(48);
  void* guard = t.heap.allocate(8);
  ASSERT_NE(guard, nullptr);
  t.heap.release(a);
  t.heap.release(c);
  t.heap.release(b);
  ASSERT_TRUE(t.heap.isConsistent());
  const std::size_t grown = t.heap.arenaBytesUsed();
  EXPECT_EQ(t.allocateChunk(104 + 600 + 48), t.firstPayload());
  EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
}

TEST(DeviceHeapMerging, ChunkNextToTheTopReturnsToIt) {
  TestHeap t;
  void* a = t.heap.allocate(300);
  void* b = t.heap.allocate(300);
  const std::size_t grown = t.heap.arenaBytesUsed();
  t.heap.release(b);
  t.heap.release(a);  // merges with b's space, now part of the top
  ASSERT_TRUE(t.heap.isConsistent());
  // The whole grown space is one top again: the largest request it can serve fits.
  void* all = t.heap.allocate(grown - 20);
  EXPECT_EQ(all, t.firstPayload());
  EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
}

// --- growth and exhaustion --------------------------------------------------------------------

TEST(DeviceHeapGrowth, GrowsByWholePagesAndNeverPastTheEnd) {
  TestHeap t(64 * KiB);
  EXPECT_EQ(t.heap.arenaBytesUsed(), 0u);

  // Each growth is the chunk plus a minimum chunk, rounded up to a page, whatever the top holds.
  ASSERT_NE(t.heap.allocate(0), nullptr);  // 16 + 16 -> one page
  EXPECT_EQ(t.heap.arenaBytesUsed(), 4096u);
  ASSERT_NE(t.heap.allocate(4084), nullptr);  // 4088 + 16 -> two pages
  EXPECT_EQ(t.heap.arenaBytesUsed(), 12288u);
  ASSERT_NE(t.heap.allocate(8000), nullptr);  // 8008 fits the 8184-byte top
  EXPECT_EQ(t.heap.arenaBytesUsed(), 12288u);

  // Growth that reaches the end exactly succeeds.
  void* last = t.heap.allocate(52000);  // 52008 + 16 -> 13 pages: 65536
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(t.heap.arenaBytesUsed(), 64 * KiB);

  // The top now holds 1416 bytes. Growth would pass the end: too large a request fails...
  EXPECT_EQ(t.heap.allocate(1508), nullptr);
  EXPECT_EQ(t.heap.arenaBytesUsed(), 64 * KiB);
  // ...one leaving the top its minimum chunk succeeds, and after it nothing fits.
  void* tail = t.heap.allocate(1396);  // chunk 1400
  ASSERT_NE(tail, nullptr);
  EXPECT_LE(bytePtr(tail) + 1396, t.chunkSpace() + 64 * KiB);
  EXPECT_EQ(t.heap.allocate(0), nullptr);
  EXPECT_TRUE(t.heap.isConsistent());
}

TEST(DeviceHeapGrowth, OversizedRequestsFailAndLeaveTheHeapUsable) {
  TestHeap t(64 * KiB);
  void* kept = t.heap.newObject(100);
  ASSERT_NE(kept, nullptr);
  fill(kept, 100, 5);
  const std::int32_t inUse = t.heap.bytesInUse();
  const std::size_t grown = t.heap.arenaBytesUsed();

  const std::size_t requests[] = {64 * KiB,
                                  64 * KiB - 4096,
                                  DeviceHeap::kArenaBytes,
                                  DeviceHeap::kArenaBytes + 1,
                                  std::numeric_limits<std::size_t>::max(),
                                  std::numeric_limits<std::size_t>::max() - 7,
                                  std::numeric_limits<std::uint32_t>::max() - 3};
  for (std::size_t n : requests) {
    SCOPED_TRACE(n);
    EXPECT_EQ(t.heap.allocate(n), nullptr);
    EXPECT_EQ(t.heap.newObject(n), nullptr);
    EXPECT_EQ(t.heap.bytesInUse(), inUse);
    EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
  }
  EXPECT_TRUE(t.heap.isConsistent());
  void* after = t.heap.newObject(100);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(holds(kept, 100, 5));
  t.heap.deleteObject(after);
  t.heap.deleteObject(kept);
  EXPECT_EQ(t.heap.bytesInUse(), 0);
}

TEST(DeviceHeapGrowth, ExhaustionThenReuseServesTheSameAgain) {
  for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{700}, std::size_t{5000}}) {
    SCOPED_TRACE(size);
    TestHeap t(64 * KiB);
    std::mt19937 rng(static_cast<unsigned>(size));
    std::vector<void*> objects;
    for (void* p; (p = t.heap.newObject(size)) != nullptr;) objects.push_back(p);
    const std::size_t count = objects.size();
    const std::int32_t full = t.heap.bytesInUse();
    ASSERT_GT(count, 0u);
    EXPECT_EQ(t.heap.arenaBytesUsed(), 64 * KiB);
    // Nearly all chunk space is in use: less than one more object and the top's minimum remain.
    EXPECT_GT(static_cast<std::size_t>(full),
              64 * KiB - DeviceHeap::chunkSizeFor(size + DeviceHeap::kCountWordBytes) - 16);

    std::shuffle(objects.begin(), objects.end(), rng);
    for (void* p : objects) t.heap.deleteObject(p);
    EXPECT_EQ(t.heap.bytesInUse(), 0);
    ASSERT_TRUE(t.heap.isConsistent());

    objects.clear();
    for (void* p; (p = t.heap.newObject(size)) != nullptr;) objects.push_back(p);
    EXPECT_EQ(objects.size(), count);
    EXPECT_EQ(t.heap.bytesInUse(), full);
    for (void* p : objects) t.heap.deleteObject(p);
    EXPECT_EQ(t.heap.peakBytesInUse(), full);
  }
}

// --- bins and the last remainder ---------------------------------------------------------------

// Four free chunks of one large bin (2560..3071 bytes), freed in scrambled order, each fenced by
// a guard. A request takes the chunk that fits it best: exactly if one fits within 15 bytes,
// otherwise the smallest that can be split.
TEST(DeviceHeapBins, LargeBinServesTheBestFit) {
  const std::size_t sizes[] = {2568, 3064, 2816, 2704};
  struct Case {
    std::size_t chunk;     // requested chunk size
    std::size_t expected;  // size of the free chunk it must come from
  };
  const Case cases[] = {{2816, 2816}, {2696, 2704}, {2608, 2704}, {2560, 2568},
                        {3000, 3064}, {2720, 2816}, {3064, 3064}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk);
    TestHeap t;
    std::map<std::size_t, void*> bySize;
    for (std::size_t size : sizes) {
      bySize[size] = t.allocateChunk(size);
      ASSERT_NE(t.heap.allocate(0), nullptr);
    }
    for (std::size_t size : {3064, 2568, 2816, 2704}) t.heap.release(bySize[size]);
    ASSERT_TRUE(t.heap.isConsistent());

    EXPECT_EQ(t.allocateChunk(c.chunk), bySize[c.expected]);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// A large request that fits a binned chunk closely takes it, even though the last remainder
// could be split for it: close fits keep the remainder whole for the requests that follow.
TEST(DeviceHeapBins, CloseFitInABinComesBeforeTheLastRemainder) {
  TestHeap t;
  void* fit = t.allocateChunk(2816);
  ASSERT_NE(t.heap.allocate(0), nullptr);
  void* larger = t.allocateChunk(3064);  // same bin, sorted in front of `fit`
  ASSERT_NE(t.heap.allocate(0), nullptr);
  std::byte* big = bytePtr(t.allocateChunk(8000));
  ASSERT_NE(t.heap.allocate(0), nullptr);
  t.heap.release(big);
  ASSERT_EQ(t.allocateChunk(112), big);  // leaves a 7888-byte last remainder
  t.heap.release(larger);
  t.heap.release(fit);

  EXPECT_EQ(t.allocateChunk(2808), fit);
  EXPECT_EQ(t.allocateChunk(112), big + 112);  // the remainder is still there, still whole
  EXPECT_TRUE(t.heap.isConsistent());
}

// A free chunk is taken whole only when what would be left over is too small to be a chunk;
// otherwise it is split and the request gets exactly its size. Around 504 bytes the bin after a
// request's own bin stops holding only chunks 8 bytes larger.
TEST(DeviceHeapBins, FreeChunkIsTakenWholeOnlyWhenTheRestCannotBeAChunk) {
  struct Case {
    std::size_t freed;     // size of the one free chunk
    std::size_t request;   // requested chunk size
    std::size_t received;  // size of the chunk handed out
  };
  const Case cases[] = {{48, 40, 48},    {48, 32, 32},    {496, 488, 496}, {504, 496, 504},
                        {512, 504, 512}, {528, 504, 504}, {520, 504, 504}, {576, 568, 576},
                        {576, 560, 560}, {600, 592, 600}, {608, 592, 592}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.request << " from " << c.freed);
    TestHeap t;
    void* freed = t.allocateChunk(c.freed);
    ASSERT_NE(t.heap.allocate(0), nullptr);
    t.heap.release(freed);
    t.unparkAll();  // into its bin
    void* got = t.allocateChunk(c.request);
    EXPECT_EQ(got, freed);
    EXPECT_EQ(t.heap.chunkSizeOf(got), c.received);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// Consecutive requests carve one freed chunk front to back through the last remainder; a
// remainder too small for a request goes to its bin and serves a later one that fits.
TEST(DeviceHeapBins, LastRemainderKeepsSplitsTogether) {
  TestHeap t;
  std::byte* a = bytePtr(t.allocateChunk(4000));
  ASSERT_NE(t.heap.allocate(0), nullptr);
  t.heap.release(a);

  EXPECT_EQ(t.allocateChunk(112), a);         // split from the binned chunk
  EXPECT_EQ(t.allocateChunk(208), a + 112);   // split again from the remainder
  EXPECT_EQ(t.allocateChunk(3008), a + 320);  // large request, same remainder
  ASSERT_TRUE(t.heap.isConsistent());

  // 672 bytes remain; a 1008-byte chunk comes from the top and the remainder is filed.
  std::byte* fromTop = bytePtr(t.allocateChunk(1008));
  EXPECT_GT(fromTop, a + 4000);
  ASSERT_TRUE(t.heap.isConsistent());
  EXPECT_EQ(t.allocateChunk(672), a + 3328);
  EXPECT_TRUE(t.heap.isConsistent());
}

// A chunk released next to the last remainder, behind it or in front of it, joins it and the
// whole stays the last remainder: the next small request is split from it, not from another free
// chunk that would also do.
TEST(DeviceHeapBins, ReleasedNeighboursJoinTheLastRemainder) {
  TestHeap t;
  std::byte* a = bytePtr(t.allocateChunk(2000));
  void* b = t.allocateChunk(296);
  ASSERT_NE(t.heap.allocate(0), nullptr);
  void* other = t.allocateChunk(600);
  ASSERT_NE(t.heap.allocate(0), nullptr);
  t.heap.release(a);
  std::byte* first = bytePtr(t.allocateChunk(400));  // leaves a 1600-byte remainder
  ASSERT_EQ(first, a);
  t.heap.release(other);  // binned; could serve 400 bytes as well

  t.heap.release(b);  // joins the remainder from behind: 1896 bytes
  ASSERT_TRUE(t.heap.isConsistent());
  std::byte* second = bytePtr(t.allocateChunk(400));
  EXPECT_EQ(second, a + 400);

  t.heap.release(second);  // joins the remainder from in front
  ASSERT_TRUE(t.heap.isConsistent());
  second = bytePtr(t.allocateChunk(400));
  EXPECT_EQ(second, a + 400);
  t.heap.release(second);
  t.heap.release(first);  // and again: all 2296 bytes from `a` on
  ASSERT_TRUE(t.heap.isConsistent());
  EXPECT_EQ(t.allocateChunk(2296), a);
  EXPECT_TRUE(t.heap.isConsistent());
}

// --- fast lists -------------------------------------------------------------------------------

// Object size whose chunk (count word and header included) is exactly `chunkSize` bytes.
constexpr std::size_t objectSizeFor(std::size_t chunkSize) {
  return chunkSize - DeviceHeap::kCountWordBytes - 4;
}

// Deleted objects of a fast size come back for the next objects of that size, the last deleted
// first, and do not count as in use meanwhile; just above the fast sizes the bins hand out the
// oldest free chunk first instead.
TEST(DeviceHeapFastLists, DeletedSmallObjectsComeBackLastInFirstOut) {
  struct Case {
    std::size_t chunk;
    bool lastInFirstOut;
  };
  const Case cases[] = {{16, true},  {24, true},  {256, true},
                        {496, true}, {504, true}, {DeviceHeap::kFastChunkBytes + 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk);
    TestHeap t;
    const std::size_t size = objectSizeFor(c.chunk);
    void* first = t.heap.newObject(size);
    ASSERT_NE(t.heap.newObject(0), nullptr);  // guards keep the two apart and off the top
    void* second = t.heap.newObject(size);
    ASSERT_NE(t.heap.newObject(0), nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::int32_t guards = 32;
    ASSERT_EQ(t.heap.bytesInUse(), guards + 2 * static_cast<std::int32_t>(c.chunk));
    const std::size_t grown = t.heap.arenaBytesUsed();

    t.heap.deleteObject(first);
    t.heap.deleteObject(second);
    EXPECT_EQ(t.heap.bytesInUse(), guards);
    ASSERT_TRUE(t.heap.isConsistent());

    void* again = t.heap.newObject(size);
    EXPECT_EQ(again, c.lastInFirstOut ? second : first);
    EXPECT_EQ(DeviceHeap::referenceCount(again), -1);
    EXPECT_EQ(t.heap.bytesInUse(), guards + static_cast<std::int32_t>(c.chunk));
    void* andAgain = t.heap.newObject(size);
    EXPECT_EQ(andAgain, c.lastInFirstOut ? first : second);
    EXPECT_EQ(t.heap.bytesInUse(), guards + 2 * static_cast<std::int32_t>(c.chunk));
    EXPECT_EQ(t.heap.peakBytesInUse(), guards + 2 * static_cast<std::int32_t>(c.chunk));
    EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// A parked chunk serves a request of its own size or of 8 bytes less, taken whole; never a
// larger request, and not one 16 bytes smaller, which the top serves instead.
TEST(DeviceHeapFastLists, ParkedChunkServesItsSizeOrEightBytesLess) {
  struct Case {
    std::size_t parked;   // size of the parked chunk
    std::size_t request;  // requested chunk size
    bool served;          // by the parked chunk
  };
  const Case cases[] = {{48, 48, true},   {48, 40, true},    {48, 32, false}, {40, 48, false},
                        {504, 496, true}, {504, 488, false}, {16, 16, true},  {24, 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.request << " from parked " << c.parked);
    TestHeap t;
    void* parked = t.allocateChunk(c.parked);
    ASSERT_NE(t.heap.allocate(0), nullptr);
    t.heap.release(parked);
    void* got = t.allocateChunk(c.request);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got == parked, c.served);
    EXPECT_EQ(t.heap.chunkSizeOf(got), c.served ? c.parked : c.request);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// A run of neighbours, all of fast sizes, is freed in scrambled order and parked. A request of
// their combined size is served from where the run starts, without growing the arena: before a
// request is split from a top too small for it, or a request above the fast sizes is split from
// the top at all, the parked chunks merge.
TEST(DeviceHeapFastLists, ParkedNeighboursMergeBeforeTheTopIsUsed) {
  struct Case {
    std::vector<std::size_t> run;  // chunk sizes, in address order
    bool topFull;                  // the top cannot serve the combined request without growing
  };
  const Case cases[] = {
      {{16, 24, 40, 64, 16, 104}, true},         // combined 264: a fast size
      {{40, 40, 40, 40, 40, 40, 40, 40}, true},  // combined 320, all from one list
      {{200, 304, 96, 504, 48}, false},          // combined 1152, above the fast sizes
      {{200, 304, 96, 504, 48}, true},
      {{504, 504, 504, 504, 504, 504}, false},  // combined 3024
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.run.size() << " chunks, top full " << c.topFull);
    TestHeap t;
    std::vector<void*> run;
    std::size_t combined = 0;
    for (std::size_t chunk : c.run) {
      run.push_back(t.allocateChunk(chunk));
      ASSERT_NE(run.back(), nullptr);
      combined += chunk;
    }
    void* guard = t.heap.allocate(8);
    ASSERT_NE(guard, nullptr);
    fill(guard, 8, 3);
    if (c.topFull) {
      ASSERT_NE(t.fillTop(combined + 16), nullptr);
    }
    const std::size_t grown = t.heap.arenaBytesUsed();

    std::vector<void*> order = run;
    std::mt19937 rng(static_cast<unsigned>(combined));
    std::shuffle(order.begin(), order.end(), rng);
    for (void* p : order) t.heap.release(p);
    ASSERT_TRUE(t.heap.isConsistent());

    void* merged = t.allocateChunk(combined);
    EXPECT_EQ(merged, run.front());
    EXPECT_EQ(t.heap.chunkSizeOf(merged), combined);
    EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
    EXPECT_TRUE(holds(guard, 8, 3));
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// The arena is filled to exhaustion with objects of one size, all of them are deleted (most are
// parked), and then it is filled with objects of another size: the parked chunks are merged and
// reused, so the second fill takes nearly all chunk space, as on a fresh heap, and the heap keeps
// working after each failure.
TEST(DeviceHeapFastLists, ExhaustedHeapWithParkedChunksServesOtherSizes) {
  struct Case {
    std::size_t first;
    std::size_t second;
  };
  const Case cases[] = {{20, 300}, {300, 20}, {100, 92}, {0, 5000}, {200, 52000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    TestHeap t(64 * KiB);
    std::vector<void*> objects;
    for (void* p; (p = t.heap.newObject(c.first)) != nullptr;) objects.push_back(p);
    ASSERT_GT(objects.size(), 0u);
    EXPECT_EQ(t.heap.arenaBytesUsed(), 64 * KiB);
    std::mt19937 rng(static_cast<unsigned>(c.first));
    std::shuffle(objects.begin(), objects.end(), rng);
    for (void* p : objects) t.heap.deleteObject(p);
    EXPECT_EQ(t.heap.bytesInUse(), 0);
    ASSERT_TRUE(t.heap.isConsistent());

    objects.clear();
    for (void* p; (p = t.heap.newObject(c.second)) != nullptr;) objects.push_back(p);
    ASSERT_GT(objects.size(), 0u);
    std::size_t chunks = 0;
    for (void* p : objects) chunks += t.heap.chunkSizeOf(bytePtr(p) - DeviceHeap::kCountWordBytes);
    const auto full = static_cast<std::size_t>(t.heap.bytesInUse());
    EXPECT_EQ(full, chunks);
    // At most the end of the merged space and the top are left over, each short of a chunk.
    const std::size_t chunk = DeviceHeap::chunkSizeFor(c.second + DeviceHeap::kCountWordBytes);
    EXPECT_GT(full + 2 * chunk + 16, 64 * KiB);
    EXPECT_EQ(t.heap.arenaBytesUsed(), 64 * KiB);
    EXPECT_TRUE(t.heap.isConsistent());

    for (void* p : objects) t.heap.deleteObject(p);
    EXPECT_EQ(t.heap.bytesInUse(), 0);
    void* after = t.heap.newObject(c.first);
    EXPECT_NE(after, nullptr);
    t.heap.deleteObject(after);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// A write into a released object's first word breaks the fast list it is parked on; the check
// finds that, and finds nothing once the word is back.
TEST(DeviceHeapFastLists, WriteAfterReleaseShowsInTheCheck) {
  TestHeap t;
  void* a = t.allocateChunk(40);
  void* b = t.allocateChunk(40);
  ASSERT_NE(t.heap.allocate(0), nullptr);
  t.heap.release(a);
  t.heap.release(b);  // b's first word now leads to a
  ASSERT_TRUE(t.heap.isConsistent());

  for (std::uint32_t bad : {0xFFFFFFF8u, 0u, 8u, 0x10000u}) {
    SCOPED_TRACE(bad);
    std::uint32_t saved;
    std::memcpy(&saved, b, sizeof saved);
    std::memcpy(b, &bad, sizeof bad);
    EXPECT_FALSE(t.heap.isConsistent());
    std::memcpy(b, &saved, sizeof saved);
    EXPECT_TRUE(t.heap.isConsistent());
  }
}

// --- a long random run against a model ----------------------------------------------------------

TEST(DeviceHeapRandom, LongRunAgreesWithModel) {
  TestHeap t(2 * 1024 * KiB);
  std::mt19937 rng(0x52353000);
  struct Block {
    std::byte* object;
    std::size_t size;
    unsigned seed;
  };
  std::vector<Block> live;
  std::map<const std::byte*, const std::byte*> extents;  // writable range of each live chunk
  std::int64_t modelBytes = 0;
  std::int64_t modelPeak = 0;
  std::int64_t modelNeeded = 0;
  std::int64_t modelNeededPeak = 0;
  unsigned nextSeed = 1;

  const auto randomSize = [&]() -> std::size_t {
    const unsigned kind = rng() % 100;
    if (kind < 90) return rng() % 601;
    if (kind < 99) return 601 + rng() % 3500;
    return 4096 + rng() % (64 * KiB - 4096 + 1);
  };

  const auto freeAt = [&](std::size_t i) {
    Block block = live[i];
    ASSERT_TRUE(holds(block.object, block.size, block.seed)) << "block of " << block.size;
    ASSERT_EQ(DeviceHeap::referenceCount(block.object), static_cast<std::int32_t>(block.seed));
    std::byte* payload = block.object - DeviceHeap::kCountWordBytes;
    modelBytes -= static_cast<std::int64_t>(t.heap.chunkSizeOf(payload));
    modelNeeded -= static_cast<std::int64_t>(DeviceHeap::chunkSizeFor(block.size + DeviceHeap::kCountWordBytes));
    extents.erase(payload);
    t.heap.deleteObject(block.object);
    live[i] = live.back();
    live.pop_back();
  };

  for (int op = 0; op < 200000; ++op) {
    const bool allocate = live.empty() || rng() % 100 < (live.size() < 800 ? 60u : 40u);
    if (allocate) {
      const std::size_t size = randomSize();
      void* object = t.heap.newObject(size);
      ASSERT_NE(object, nullptr) << "op " << op << " size " << size << " in use " << modelBytes;
      std::byte* payload = bytePtr(object) - DeviceHeap::kCountWordBytes;
      const std::size_t chunkSize = t.heap.chunkSizeOf(payload);
      // A free chunk that fits within 15 bytes is taken whole.
      const std::size_t needed = DeviceHeap::chunkSizeFor(size + DeviceHeap::kCountWordBytes);
      ASSERT_GE(chunkSize, needed);
      ASSERT_LT(chunkSize, needed + 16);
      ASSERT_EQ(DeviceHeap::referenceCount(object), -1);
      // The writable range runs from the payload to 4 bytes into the next chunk.
      const std::byte* begin = payload;
      const std::byte* end = payload + chunkSize - 4;
      ASSERT_GE(begin - 8, t.chunkSpace());
      ASSERT_LE(end, t.chunkSpace() + t.heap.arenaBytesUsed());
      ASSERT_LE(bytePtr(object) + size, end);
      auto after = extents.lower_bound(begin);
      if (after != extents.end()) {
        ASSERT_LE(end, after->first) << "overlaps the next block";
      }
      if (after != extents.begin()) {
        ASSERT_LE(std::prev(after)->second, begin) << "overlaps the previous block";
      }
      extents.emplace(begin, end);

      const unsigned seed = nextSeed++;
      fill(object, size, seed);
      DeviceHeap::referenceCount(object) = static_cast<std::int32_t>(seed);
      live.push_back({bytePtr(object), size, seed});
      modelBytes += static_cast<std::int64_t>(chunkSize);
      modelPeak = std::max(modelPeak, modelBytes);
      modelNeeded += static_cast<std::int64_t>(needed);
      modelNeededPeak = std::max(modelNeededPeak, modelNeeded);
    } else {
      freeAt(rng() % live.size());
      if (HasFatalFailure()) return;
    }
    ASSERT_EQ(t.heap.bytesInUse(), modelBytes) << "op " << op;
    ASSERT_EQ(t.heap.neededBytesInUse(), modelNeeded) << "op " << op;
    if (op % 1000 == 0) {
      ASSERT_TRUE(t.heap.isConsistent()) << "op " << op;
    }
  }
  EXPECT_EQ(t.heap.peakBytesInUse(), modelPeak);
  EXPECT_EQ(t.heap.peakNeededBytesInUse(), modelNeededPeak);
  // Some requests got a chunk larger than they need, or the two figures would say the same.
  EXPECT_GT(modelPeak - modelNeededPeak, 0);

  std::shuffle(live.begin(), live.end(), rng);
  while (!live.empty()) {
    freeAt(live.size() - 1);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(t.heap.bytesInUse(), 0);
  EXPECT_EQ(t.heap.neededBytesInUse(), 0);
  ASSERT_TRUE(t.heap.isConsistent());

  // Everything has merged back into the top: all grown space is one chunk again.
  const std::size_t grown = t.heap.arenaBytesUsed();
  void* all = t.heap.allocate(grown - 20);
  EXPECT_EQ(all, t.firstPayload());
  EXPECT_EQ(t.heap.arenaBytesUsed(), grown);
}

// Two host threads share one heap under an enabled lock, as tasks and interrupt code do.
TEST(DeviceHeapThreads, TwoThreadsShareTheHeapUnderTheLock) {
  TestHeap t(1024 * KiB);
  t.lock.enable();
  std::atomic<int> faults{0};
  const auto hammer = [&](unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::pair<void*, std::size_t>> mine;
    for (int op = 0; op < 30000; ++op) {
      if (mine.empty() || (mine.size() < 300 && rng() % 2 == 0)) {
        const std::size_t size = rng() % 700;
        void* p = t.heap.newObject(size);
        if (p == nullptr) {
          ++faults;
          continue;
        }
        fill(p, size, seed);
        mine.emplace_back(p, size);
      } else {
        const std::size_t i = rng() % mine.size();
        if (!holds(mine[i].first, mine[i].second, seed)) ++faults;
        t.heap.deleteObject(mine[i].first);
        mine[i] = mine.back();
        mine.pop_back();
      }
    }
    for (auto& [p, size] : mine) {
      if (!holds(p, size, seed)) ++faults;
      t.heap.deleteObject(p);
    }
  };
  std::thread first(hammer, 1u);
  std::thread second(hammer, 2u);
  first.join();
  second.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(t.heap.bytesInUse(), 0);
  EXPECT_TRUE(t.heap.isConsistent());
}

// --- HeapObject on the firmware's heap ----------------------------------------------------------

struct Probe : HeapObject {
  Probe() { ++constructed; }
  ~Probe() { ++destroyed; }
  static inline int constructed = 0;
  static inline int destroyed = 0;
  std::uint64_t payload[5] = {};
};

class HeapObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    Probe::constructed = 0;
    Probe::destroyed = 0;
    startBytes_ = deviceHeap().bytesInUse();
  }
  std::int32_t startBytes_ = 0;
};

TEST_F(HeapObjectTest, NewAndDeleteGoThroughTheDeviceHeap) {
  Probe* probe = new Probe;
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(Probe::constructed, 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(probe) % DeviceHeap::kAlignment, 0u);
  EXPECT_EQ(DeviceHeap::referenceCount(probe), -1);
  EXPECT_EQ(deviceHeap().bytesInUse() - startBytes_,
            static_cast<std::int32_t>(
                DeviceHeap::chunkSizeFor(sizeof(Probe) + DeviceHeap::kCountWordBytes)));
  delete probe;
  EXPECT_EQ(Probe::destroyed, 1);
  EXPECT_EQ(deviceHeap().bytesInUse(), startBytes_);
}

TEST_F(HeapObjectTest, ArraysWithDestructorsKeepTheirCookie) {
  for (int n : {1, 3, 17}) {
    SCOPED_TRACE(n);
    Probe::constructed = 0;
    Probe::destroyed = 0;
    Probe* probes = new Probe[static_cast<std::size_t>(n)];
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(Probe::constructed, n);
    for (int i = 0; i < n; ++i) probes[i].payload[4] = static_cast<std::uint64_t>(i);
    EXPECT_GT(deviceHeap().bytesInUse() - startBytes_,
              static_cast<std::int32_t>(sizeof(Probe)) * n);
    delete[] probes;  // the cookie tells how many to destroy
    EXPECT_EQ(Probe::destroyed, n);
    EXPECT_EQ(deviceHeap().bytesInUse(), startBytes_);
  }
}

TEST_F(HeapObjectTest, ExhaustionYieldsNullWithoutConstructing) {
  // Take every byte the firmware's heap can give, largest pieces first.
  std::vector<void*> taken;
  for (std::size_t size = DeviceHeap::kArenaBytes / 2; size > 0; size /= 2) {
    for (void* p; (p = deviceHeap().newObject(size)) != nullptr;) taken.push_back(p);
  }
  for (void* p; (p = deviceHeap().newObject(0)) != nullptr;) taken.push_back(p);
  EXPECT_EQ(deviceHeap().arenaBytesUsed(), DeviceHeap::kArenaBytes);

  Probe* one = new Probe;
  Probe* many = new Probe[4];
  EXPECT_EQ(one, nullptr);
  EXPECT_EQ(many, nullptr);
  EXPECT_EQ(Probe::constructed, 0);

  for (void* p : taken) deviceHeap().deleteObject(p);
  EXPECT_EQ(deviceHeap().bytesInUse(), startBytes_);
  Probe* after = new Probe;
  EXPECT_NE(after, nullptr);
  delete after;
  EXPECT_TRUE(deviceHeap().isConsistent());
}

}  // namespace
}  // namespace r50

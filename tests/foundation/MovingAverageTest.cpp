/*
 * Tests MovingAverage, a fixed-size window of integer samples with a scale, whose samples come
 * from the device heap. The first push fills the whole window, and each later push replaces the
 * oldest sample. The mean truncates toward zero, and reset refills the window with one value.
 * assign copies only between averages with the same window and scale. The tests also check that
 * heap memory is returned, and that an average built while the heap is exhausted stays empty and
 * refuses copies and re-making until memory is free again.
 */
#include "foundation/MovingAverage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "foundation/DeviceHeap.h"
#include "tests/foundation/ExhaustedHeap.h"

namespace r50 {
namespace {

TEST(MovingAverage, FirstSampleFillsTheWindowAndLaterOnesReplaceTheOldest) {
  MovingAverage average;
  EXPECT_EQ(average.windowSize(), 10);
  EXPECT_EQ(average.scale(), 100.0f);
  EXPECT_TRUE(average.isEmpty());
  EXPECT_EQ(average.mean(), 0);

  average.push(50);
  EXPECT_FALSE(average.isEmpty());
  EXPECT_EQ(average.mean(), 50);
  average.push(60);
  EXPECT_EQ(average.mean(), 51);  // (9 x 50 + 60) / 10

  // After a whole window of 60s, nothing of the first sample is left.
  for (int i = 0; i < 9; ++i) average.push(60);
  EXPECT_EQ(average.mean(), 60);
  // The oldest goes first: one 0 replaces one 60.
  average.push(0);
  // The window holds nine 60s and one 0, so the mean is 540 / 10 = 54.
  EXPECT_EQ(average.mean(), 54);
}

TEST(MovingAverage, MeanTruncatesTowardZero) {
  MovingAverage average(4, 1.0f);
  average.push(-1);
  average.push(-2);  // -1 -1 -1 -2 -> -5 / 4
  EXPECT_EQ(average.mean(), -1);
  average.reset(1);
  // A plain nearest rounding of 5 / 4 = 1.25 also gives 1, so this case only shows the positive
  // result agrees with truncation.
  average.push(2);  // 1 1 1 2 -> 5 / 4
  EXPECT_EQ(average.mean(), 1);
}

TEST(MovingAverage, ResetStartsOverFromOneValue) {
  MovingAverage average(3, 100.0f);
  average.push(10);
  average.push(40);
  average.reset(7);
  EXPECT_EQ(average.mean(), 7);
  average.push(10);  // 10 7 7
  EXPECT_EQ(average.mean(), 8);
}

TEST(MovingAverage, AssignCopiesOnlyBetweenMatchingWindowAndScale) {
  MovingAverage source(5, 100.0f);
  source.push(10);
  source.push(35);  // 35 10 10 10 10 -> 15
  ASSERT_EQ(source.mean(), 15);

  struct Case {
    const char* name;
    std::int32_t window;
    float scale;
    bool copies;
  };
  const Case cases[] = {{"same", 5, 100.0f, true},
                        {"other window", 6, 100.0f, false},
                        {"other scale", 5, 3.28f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovingAverage target(c.window, c.scale);
    // Each target is given a sample of its own first, so a refused assign shows up as its mean
    // staying at 1000.
    target.push(1000);
    EXPECT_EQ(target.assign(source), c.copies);
    EXPECT_EQ(target.mean(), c.copies ? 15 : 1000);
    // After a copy the two go on identically: the position in the window came along too.
    target.push(60);
    MovingAverage reference(5, 100.0f);
    ASSERT_TRUE(reference.assign(source));
    reference.push(60);
    // Only a copied target can match the reference; the others keep their own window and samples.
    if (c.copies) {
      EXPECT_EQ(target.mean(), reference.mean());
    }
  }

  // The copy is of the samples, not a shared buffer.
  MovingAverage copy(5, 100.0f);
  ASSERT_TRUE(copy.assign(source));
  copy.push(1000);
  // The source still holds 35 10 10 10 10 after the copy takes a 1000.
  EXPECT_EQ(source.mean(), 15);

  // An empty source makes an empty copy.
  MovingAverage empty(5, 100.0f);
  ASSERT_TRUE(copy.assign(empty));
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_EQ(copy.mean(), 0);
}

TEST(MovingAverage, LargeSamplesDoNotOverflowTheSum) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  MovingAverage average;
  average.push(kMax);
  EXPECT_EQ(average.mean(), kMax);
  average.push(kMin);
  // The expected value is worked in 64 bits: (9 x 2147483647 - 2147483648) / 10 truncates to
  // 1717986917, which needs a sum wider than 32 bits.
  EXPECT_EQ(average.mean(), static_cast<std::int32_t>((9LL * kMax + kMin) / 10));
}

TEST(MovingAverage, AWindowBelowOneIsTakenAsOne) {
  MovingAverage average(0, 100.0f);
  EXPECT_EQ(average.windowSize(), 1);
  average.push(5);
  average.push(9);
  // A one-sample window keeps only the latest push, so the 5 is gone.
  EXPECT_EQ(average.mean(), 9);
}

TEST(MovingAverage, SamplesComeFromTheDeviceHeapAndGoBack) {
  const std::int32_t before = deviceHeap().bytesInUse();
  {
    MovingAverage onStack(100, 1.0f);
    onStack.push(3);
    EXPECT_GT(deviceHeap().bytesInUse(), before);
    // The byte count after the block shows that both the 100-sample and the 20-sample storage were
    // released.
    EXPECT_TRUE(onStack.make(20, 1.0f));  // re-making frees the old samples
  }
  EXPECT_EQ(deviceHeap().bytesInUse(), before);

  auto* inHeap = new MovingAverage;
  ASSERT_NE(inHeap, nullptr);
  // Creating it with new puts the object itself, not only its samples, in the device heap.
  EXPECT_TRUE(deviceHeap().contains(inHeap));
  inHeap->push(4);
  delete inHeap;
  EXPECT_EQ(deviceHeap().bytesInUse(), before);
}

TEST(MovingAverage, AnExhaustedHeapLeavesItEmptyUntilThereIsRoom) {
  MovingAverage full(4, 1.0f);
  full.push(8);
  {
    test::ExhaustedHeap exhausted;
    MovingAverage starved(4, 1.0f);
    starved.push(12);
    // With no storage, the push is dropped, not recorded.
    EXPECT_TRUE(starved.isEmpty());
    EXPECT_EQ(starved.mean(), 0);
    EXPECT_FALSE(starved.assign(full));  // nowhere to copy the samples to
    EXPECT_TRUE(starved.isEmpty());
    EXPECT_FALSE(starved.make(8, 1.0f));

    full.push(16);  // an average that has its samples keeps working
    // The window of four 8s becomes 16 8 8 8, which is 40 / 4.
    EXPECT_EQ(full.mean(), 10);
  }
  MovingAverage later(4, 1.0f);
  later.push(12);
  // Once the exhausted heap returns its blocks, a new average gets samples again.
  EXPECT_EQ(later.mean(), 12);
}

}  // namespace
}  // namespace r50

#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace r50 {
namespace {

// An independent model of the BSD random(3) type-3 generator, written as the lagged sequence
// o[n] = o[n-31] + o[n-3] (mod 2^32) rather than as a ring with two indices.
//
// Its standard initial table is the state that seeding with 1 leaves: word 0 is the seed, each
// further word comes from the previous one by the generator's original linear congruential step
// (1103515245 x + 12345, mod 2^32), and then 310 outputs (ten times the degree) are drawn and
// discarded. The ring's front starts 3 words ahead of its rear, so word (k + 3) mod 31 of a state
// is o[k] of the sequence it starts.
class BsdType3Model {
 public:
  static constexpr std::size_t kDegree = 31;

  static std::vector<std::uint32_t> standardTable() {
    std::vector<std::uint32_t> seeded(kDegree);
    seeded[0] = 1;
    for (std::size_t i = 1; i < kDegree; ++i) seeded[i] = 1103515245u * seeded[i - 1] + 12345u;
    BsdType3Model model(seeded);
    for (int i = 0; i < 310; ++i) model.next();
    return model.state();
  }

  explicit BsdType3Model(const std::vector<std::uint32_t>& state) {
    for (std::size_t k = 0; k < kDegree; ++k) sequence_.push_back(state[(k + 3) % kDegree]);
  }

  std::uint32_t next() {
    const std::size_t n = sequence_.size();
    sequence_.push_back(sequence_[n - 31] + sequence_[n - 3]);
    return sequence_.back() >> 1;
  }

  // The ring as it stands now: each word holds the latest value written to it.
  std::vector<std::uint32_t> state() const {
    std::vector<std::uint32_t> words(kDegree);
    for (std::size_t n = sequence_.size() - kDegree; n < sequence_.size(); ++n) words[(n + 3) % kDegree] = sequence_[n];
    return words;
  }

 private:
  std::vector<std::uint32_t> sequence_;
};

TEST(Random, StartsFromTheStandardType3Table) {
  const std::vector<std::uint32_t> table = BsdType3Model::standardTable();
  EXPECT_EQ(table.front(), 0x9A319039u);
  EXPECT_EQ(table.back(), 0x27FB47B9u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(Random::kInitialState[i], table[i]) << "word " << i;
  }
}

TEST(Random, DrawsTheBsdType3Sequence) {
  BsdType3Model model(BsdType3Model::standardTable());
  Random generator;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(generator.next(), model.next()) << "draw " << i;
  }
}

TEST(Random, NeverReachesTwoToTheThirtyFirst) {
  Random generator;
  std::uint32_t highest = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t value = generator.next();
    ASSERT_LT(value, 0x80000000u);
    if (value > highest) highest = value;
  }
  // The top of the range is reached, so bit 30 is really drawn.
  EXPECT_GE(highest, 0x7F000000u);
}

TEST(Random, TheSharedGeneratorStartsTheSameWayInEveryRun) {
  // A fresh process: whatever else this program has drawn does not count.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BsdType3Model model(BsdType3Model::standardTable());
  const std::uint32_t first = model.next();
  const std::uint32_t second = model.next();
  EXPECT_EXIT(
      {
        const bool same = sharedRandom().next() == first && sharedRandom().next() == second;
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(&sharedRandom(), &sharedRandom());
}

}  // namespace
}  // namespace r50

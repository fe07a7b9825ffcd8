// A short run of the fuzz target's checks in the normal build: random flash images, damaged
// copies of a realistic one and short files, each loaded as the unit's start would load it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "fuzz/SettingsImageCheck.h"

namespace r50 {
namespace {

using Bytes = std::vector<std::uint8_t>;

void expectSound(const Bytes& flash, const char* kind, int round) {
  const char* problem = fuzz::checkSettingsImage(flash.data(), flash.size());
  EXPECT_EQ(problem, nullptr) << kind << " " << round << ": " << (problem ? problem : "");
}

TEST(SettingsLoadFuzzSmoke, ArbitraryAndDamagedImagesLoadSoundly) {
  std::mt19937 random(5);
  const Bytes realistic = fuzz::realisticFlash();
  ASSERT_EQ(fuzz::checkSettingsImage(realistic.data(), realistic.size()), nullptr);

  for (int round = 0; round < 200; ++round) {
    // Random bytes, mostly 0xFF as in a used flash, with random lengths of file.
    Bytes flash(32768);
    for (auto& b : flash) b = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : 0xFF;
    flash.resize(random() % 40000);
    expectSound(flash, "random", round);
  }
  for (int round = 0; round < 2000; ++round) {
    // A realistic image with a few bytes changed: mostly in the group part and the record
    // headers, where a change alters the structure rather than a value.
    Bytes flash = realistic;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = 4 + random() % (random() % 2 == 0 ? 1400 : 16380);
      flash[at] = random() % 3 == 0 ? static_cast<std::uint8_t>(flash[at] ^ (1u << (random() % 8)))
                                    : static_cast<std::uint8_t>(random());
    }
    if (round % 2 == 0) fuzz::fixChecksums(flash);
    expectSound(flash, "damaged", round);
  }
  for (std::size_t size = 0; size < 1400; size += 7) {
    expectSound(Bytes(realistic.begin(), realistic.begin() + static_cast<std::ptrdiff_t>(size)), "short", static_cast<int>(size));
  }
}

// The fuzz target's seeds: each input that once made it stop is kept there, with its fault fixed.
// A name of bars, a switch and characters of code 0 once loaded but came back shorter from a
// save.
TEST(SettingsLoadFuzzSmoke, TheSeedsOfTheFuzzTargetLoadSoundly) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(R50_FUZZ_SEEDS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes flash{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().filename().string());
    expectSound(flash, "seed", seeds++);
  }
  EXPECT_GT(seeds, 0) << "the seeds are missing from " << R50_FUZZ_SEEDS;
}

}  // namespace
}  // namespace r50

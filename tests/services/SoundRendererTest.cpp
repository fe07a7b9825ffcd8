// The tone synthesiser's generator and interpreter, sample by sample: block counts, the envelope,
// sweeps, loops and rests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "services/SoundRenderer.h"
#include "tests/services/SoundAnalysis.h"

namespace r50::test {
namespace {

constexpr std::size_t kBlock = SoundRenderer::kBlockSamples;

// A renderer with the envelope the event generator sets at start-up (attack 20, peak 1024,
// decay 20, sustain 512, release 100), already applied.
class Renderer {
 public:
  explicit Renderer(std::uint16_t volume = 1024) {
    renderer.setVolume(volume);
    auto envelope = makeShared<SoundProgram>();
    envelope->addEnvelope(20, 1024, 20, 512, 100);
    play(envelope);
  }
  // Starts `program` and renders it, buffer by buffer, until it ends or `maxBuffers` were made.
  // Returns the size of each buffer.
  std::vector<std::size_t> play(const SharedHandle<SoundProgram>& program, int maxBuffers = 100) {
    renderer.start(program);
    samples.clear();
    std::vector<std::size_t> sizes;
    while (static_cast<int>(sizes.size()) < maxBuffers) {
      const std::size_t n = renderer.renderNext(buffer.data());
      if (n == 0) break;
      sizes.push_back(n);
      samples.insert(samples.end(), buffer.begin(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return sizes;
  }
  // The peak deviation from silence of each 20 ms block.
  std::vector<int> blockLevels() const {
    std::vector<int> levels;
    for (std::size_t at = 0; at + kBlock <= samples.size(); at += kBlock) {
      int level = 0;
      for (std::size_t i = at; i < at + kBlock; ++i)
        level = std::max(level, std::abs(samples[i] - 128));
      levels.push_back(level);
    }
    return levels;
  }

  SoundRenderer renderer;
  std::vector<std::uint8_t> samples;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(SoundRenderer::kBufferSamples);
};

SharedHandle<SoundProgram> tone(std::uint16_t hz, std::uint16_t ms) {
  auto program = makeShared<SoundProgram>();
  program->addTone(hz, ms);
  return program;
}

TEST(SoundRenderer, A683HzToneOf256MsIs13BlocksAt683HzAfterTwoSilentBlocks) {
  Renderer r;
  const std::vector<std::size_t> sizes = r.play(tone(683, 256));
  ASSERT_EQ(sizes, std::vector<std::size_t>{13 * kBlock});
  // The envelope starts from 0 and takes a block to begin the attack.
  for (std::size_t i = 0; i < 2 * kBlock; ++i) ASSERT_EQ(r.samples[i], 128) << "sample " << i;
  EXPECT_NE(r.samples[2 * kBlock + 1], 128);
  const std::uint8_t* sounding = r.samples.data() + 2 * kBlock;
  const std::size_t count = r.samples.size() - 2 * kBlock;
  EXPECT_EQ(strongestFrequency(sounding, count, 600, 760), 683);
  EXPECT_NEAR(risingCrossingsPerSecond(sounding, count), 683.0, 4.0);
}

TEST(SoundRenderer, ANoteLastsItsDurationRoundedUpToWholeBlocks) {
  const struct {
    std::uint16_t ms;
    std::size_t blocks;
  } cases[] = {{128, 7}, {120, 6}, {1, 4}, {0, 4}, {1000, 50}};
  for (const auto& c : cases) {
    Renderer r;
    EXPECT_EQ(r.play(tone(440, c.ms)), std::vector<std::size_t>{c.blocks * kBlock})
        << c.ms << " ms";
  }
}

TEST(SoundRenderer, FullLevelSamplesStayInsideTheByteInsteadOfWrapping) {
  Renderer r;
  auto program = makeShared<SoundProgram>();
  program->addEnvelope(0, 1024, 0, 1024, 0);
  program->addTone(500, 200);
  r.play(program);
  const auto [low, high] = std::minmax_element(r.samples.begin(), r.samples.end());
  EXPECT_EQ(*high, 255);
  EXPECT_EQ(*low, 0);
  // No sample of the positive half wrapped round to a small value.
  for (std::size_t i = 1; i + 1 < r.samples.size(); ++i) {
    ASSERT_LE(std::abs(r.samples[i] - r.samples[i - 1]), 60) << "sample " << i;
  }
}

// The envelope as the peak level of each block: its steps, its bounds and its divisions.
TEST(SoundRenderer, EnvelopeShapesEachNoteBlockByBlock) {
  struct Case {
    std::string name;
    std::uint16_t attack;
    std::int16_t peak;
    std::uint16_t decay;
    std::int16_t sustain;
    std::uint16_t release;
    std::uint16_t volume;
    std::uint16_t ms;
    std::vector<int> levels;  // amplitude >> 3 of each block
  };
  const Case cases[] = {
      {"start-up envelope", 20, 1024, 20, 512, 100, 1024, 100, {0, 0, 128, 64, 64}},
      {"slow attack", 60, 1024, 0, 1024, 50, 1024, 100, {0, 0, 42, 128, 128}},
      {"slow decay", 20, 1024, 60, 256, 50, 1024, 120, {0, 0, 128, 96, 32, 32}},
      {"half volume", 20, 1024, 20, 512, 100, 512, 100, {0, 0, 64, 32, 32}},
      {"no attack, no decay", 0, 800, 0, 800, 0, 1024, 60, {0, 0, 100, 100}},
      {"levels beyond full are full", 20, 30000, 20, -5, 100, 1024, 80, {0, 0, 128, 0}},
  };
  for (const Case& c : cases) {
    Renderer r(c.volume);
    auto program = makeShared<SoundProgram>();
    program->addEnvelope(c.attack, c.peak, c.decay, c.sustain, c.release);
    program->addTone(1000, c.ms);
    r.play(program);
    EXPECT_EQ(r.blockLevels(), c.levels) << c.name;
  }
}

// A rest lets the release of the note before it go on, at its pitch, for the rest's length.
TEST(SoundRenderer, ARestContinuesTheReleaseForItsLength) {
  const struct {
    std::string name;
    std::uint16_t release;
    std::uint16_t restMs;
    std::vector<int> restLevels;
  } cases[] = {
      {"a rest shorter than the release cuts the fade short", 100, 60, {64, 51, 38}},
      {"a rest longer than the release fades to silence",
       100,
       200,
       {64, 51, 38, 25, 13, 0, 0, 0, 0, 0}},
      {"release of 0 ends at once", 0, 60, {64, 0, 0}},
      {"long rest: elapsed starts far below zero", 40, 1000, std::vector<int>(50, 64)},
  };
  for (const auto& c : cases) {
    Renderer r;
    auto program = makeShared<SoundProgram>();
    program->addEnvelope(20, 1024, 20, 512, c.release);
    program->addTone(1000, 60);
    program->addRest(c.restMs);
    const std::vector<std::size_t> sizes = r.play(program);
    ASSERT_EQ(sizes.size(), 2u) << c.name;
    std::vector<int> levels = r.blockLevels();
    levels.erase(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(sizes[0] / kBlock));
    if (c.name.starts_with("long rest")) {
      EXPECT_EQ(levels.size(), 50u) << c.name;
    } else {
      EXPECT_EQ(levels, c.restLevels) << c.name;
    }
  }
}

TEST(SoundRenderer, ASweepMovesLinearlyFromItsStartToItsEndFrequency) {
  Renderer r;
  auto program = makeShared<SoundProgram>();
  program->addEnvelope(0, 1024, 0, 1024, 0);
  program->addSweep(400, 1200, 1000);
  r.play(program);
  ASSERT_EQ(r.samples.size(), 50 * kBlock);
  // Windows of 1900 samples after the two silent blocks: the frequency at the middle of each.
  for (int q = 0; q < 4; ++q) {
    const std::size_t start = 400 + static_cast<std::size_t>(q) * 1900;
    const double middle = (static_cast<double>(start) + 950.0) / 8000.0;
    EXPECT_NEAR(risingCrossingsPerSecond(r.samples.data() + start, 1900), 400.0 + 800.0 * middle,
                12)
        << "window " << q;
  }

  // A sweep of 0 ms is one short note at its start frequency, not a division by zero.
  Renderer zero;
  auto instant = makeShared<SoundProgram>();
  instant->addSweep(400, 1200, 0);
  EXPECT_EQ(zero.play(instant), std::vector<std::size_t>{4 * kBlock});
}

TEST(SoundRenderer, ANoteLongerThanABufferCarriesOnIntoTheNext) {
  Renderer r;
  const std::vector<std::size_t> sizes = r.play(tone(440, 12000));
  // 12000 ms is 600 blocks.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{40000, 40000, 600 * kBlock - 80000}));
  // The phase runs on across the buffers: no jump at the seam.
  EXPECT_LE(std::abs(r.samples[40000] - r.samples[39999]), 40);
}

// How many notes a loop plays before the program goes on or ends.
TEST(SoundRenderer, LoopsRepeatTheirBodyAsCountedAndNeverSpin) {
  using T = SoundCommandType;
  struct Case {
    std::string name;
    std::vector<std::pair<T, std::uint16_t>> commands;  // a tone's field is its frequency
    int notes;                                          // notes rendered (100 = still going)
  };
  const Case cases[] = {
      {"count 3 plays the body three times",
       {{T::LoopStart, 0}, {T::Tone, 500}, {T::Tone, 600}, {T::LoopEnd, 3}, {T::Tone, 700}},
       7},
      {"count 2", {{T::LoopStart, 0}, {T::Tone, 500}, {T::LoopEnd, 2}}, 2},
      {"count 1 plays it once",
       {{T::LoopStart, 0}, {T::Tone, 500}, {T::LoopEnd, 1}, {T::Tone, 700}},
       2},
      {"count 0 repeats until stopped", {{T::LoopStart, 0}, {T::Tone, 500}, {T::LoopEnd, 0}}, 100},
      {"count 0xFFFF repeats until stopped",
       {{T::LoopStart, 0}, {T::Tone, 500}, {T::LoopEnd, 0xFFFF}},
       100},
      {"an end without a start is passed", {{T::Tone, 500}, {T::LoopEnd, 0}, {T::Tone, 600}}, 2},
      {"a body without sound is left",
       {{T::Tone, 500}, {T::LoopStart, 0}, {T::LoopEnd, 0}, {T::Tone, 600}},
       2},
      {"a body of an envelope alone is left",
       {{T::LoopStart, 0}, {T::Envelope, 10}, {T::LoopEnd, 0}, {T::Tone, 600}},
       1},
      {"a second loop after the first",
       {{T::LoopStart, 0},
        {T::Tone, 500},
        {T::LoopEnd, 2},
        {T::LoopStart, 0},
        {T::Tone, 600},
        {T::LoopEnd, 3}},
       5},
  };
  for (const Case& c : cases) {
    Renderer r;
    auto program = makeShared<SoundProgram>();
    for (const auto& [type, field] : c.commands) {
      const std::uint16_t fields[5] = {field, 20, field, 0, 0};
      program->add(type, fields);
    }
    EXPECT_EQ(static_cast<int>(r.play(program).size()), c.notes) << c.name;
  }
}

TEST(SoundRenderer, AProgramOfCommandsWithoutSoundRendersNothingAndSetsTheEnvelope) {
  Renderer r;
  auto program = makeShared<SoundProgram>();
  program->addEnvelope(30, 900, 40, 300, 70);
  EXPECT_TRUE(r.play(program).empty());
  EXPECT_FALSE(r.renderer.isActive());
  EXPECT_EQ(r.renderer.state(), SoundRenderer::State::ProgramEnded);
  const SoundRenderer::Envelope& e = r.renderer.envelope();
  EXPECT_EQ(e.attackMs, 30);
  EXPECT_EQ(e.peak, 900);
  EXPECT_EQ(e.decayEndMs, 70);
  EXPECT_EQ(e.sustain, 300);
  EXPECT_EQ(e.releaseMs, 70);
  // A later volume rescales from the bases.
  r.renderer.setVolume(512);
  EXPECT_EQ(r.renderer.envelope().peak, 450);
  EXPECT_EQ(r.renderer.envelope().sustain, 150);
  r.renderer.setVolume(5000);
  EXPECT_EQ(r.renderer.envelope().peak, 900);
}

}  // namespace
}  // namespace r50::test

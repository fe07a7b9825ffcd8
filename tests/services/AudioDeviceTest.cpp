// The sound of a whole device running in virtual time, as the headless runner records it: the
// real task table with its Audio server and audio thread, the device-clock wave output, and a
// task of the test that plays and stops sounds at exact device times.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/platform/HostPlatform.h"
#include "host/platform/SoundTimeline.h"
#include "kernel/Initialization.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "services/Audio.h"
#include "services/SoundRenderer.h"
#include "tests/services/SoundAnalysis.h"
#include "tests/support/ChildProcess.h"
#include "unit/UnitTaskTable.h"

namespace r50::test {
namespace {

// What the test's task does, and when (device ms).
struct Step {
  enum Kind { PlayTone, PlaySound, StopLast } kind;
  std::uint32_t atMs;
  int a = 0, b = 0;  // tone: Hz and ms; sound: type and style
  std::uint32_t mode = Audio::ReplacePlaying;
};

struct Scenario {
  const Step* steps = nullptr;
  int count = 0;
  std::int32_t ids[16] = {};
};
Scenario scenario;

void playerEntry(void*) {
  platform::Clock& clock = Kernel::instance().clock();
  std::int32_t last = Audio::kNoPlay;
  for (int i = 0; i < scenario.count; ++i) {
    const Step& step = scenario.steps[i];
    while (clock.milliseconds() < step.atMs) clock.idle(step.atMs - clock.milliseconds());
    SharedHandle<SoundProgram> program;
    if (step.kind == Step::PlayTone) {
      program = makeShared<SoundProgram>();
      program->addTone(static_cast<std::uint16_t>(step.a), static_cast<std::uint16_t>(step.b));
    } else if (step.kind == Step::PlaySound) {
      program = builtInSound(step.a, step.b);
    }
    if (program) {
      scenario.ids[i] = audio().play(program, step.mode);
      if (scenario.ids[i] != Audio::kNoPlay) last = scenario.ids[i];
    } else {
      audio().stop(last);
    }
  }
  auto* queue = new MessageQueue;
  for (;;) queue->receive();
}

// Runs the unit with the player for `lengthMs` of device time; the sound heard, one byte per
// sample, followed by the play ids.
std::vector<std::uint8_t> heardOnDevice(const std::vector<Step>& steps, std::uint32_t lengthMs) {
  ChildOutcome outcome = runInChildProcess(
      [&](std::string& output) {
        scenario.steps = steps.data();
        scenario.count = static_cast<int>(steps.size());
        static std::vector<TaskRow> rows(kUnitTaskTable.begin(), kUnitTaskTable.end());
        rows.push_back(TaskRow{1, &playerEntry, nullptr, true, 4096, "Player"});
        static TaskTableView table(rows);
        auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
        auto* timeline = new platform::SoundTimeline;
        host->wave().setTimeline(timeline);
        auto sleeper = host->clock().createSleeper();
        startDevice(host->platform(), StartMode{}, {nullptr, nullptr, table});
        sleeper->sleepUntil(lengthMs);
        const std::vector<std::uint8_t> heard = timeline->heard(lengthMs);
        output.assign(heard.begin(), heard.end());
        for (int i = 0; i < scenario.count; ++i) output += " " + std::to_string(scenario.ids[i]);
      },
      60);
  EXPECT_TRUE(outcome.finished && outcome.exitStatus == 0) << outcome.output.substr(0, 200);
  return {outcome.output.begin(), outcome.output.end()};
}

// What the synthesiser renders for a program after the unit's start-up program, which plays
// nothing but sets the envelope of every later program (attack 20 ms, peak 1024, decay 20 ms,
// sustain 512, release 100 ms).
std::vector<std::uint8_t> rendered(const SharedHandle<SoundProgram>& program) {
  SoundRenderer renderer;
  auto startup = makeShared<SoundProgram>();
  startup->addEnvelope(20, 1024, 20, 512, 100);
  renderer.start(startup);
  std::uint8_t ignored[SoundRenderer::kBufferSamples];
  while (renderer.renderNext(ignored) != 0) {
  }
  renderer.start(program);
  std::vector<std::uint8_t> buffer(SoundRenderer::kBufferSamples), all;
  for (std::size_t n; (n = renderer.renderNext(buffer.data())) != 0;) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return all;
}

TEST(AudioOnDevice, AToneStartedAtDeviceTime1000MsIsHeardFromSample8000) {
  const std::vector<Step> steps = {{Step::PlayTone, 1000, 683, 256}};
  const std::vector<std::uint8_t> out = heardOnDevice(steps, 2000);
  ASSERT_GE(out.size(), 16000u);
  const std::vector<std::uint8_t> heard(out.begin(), out.begin() + 16000);
  auto tone = makeShared<SoundProgram>();
  tone->addTone(683, 256);
  const std::vector<std::uint8_t> expected = rendered(tone);
  ASSERT_EQ(expected.size(), 13u * 160);

  for (std::size_t i = 0; i < 8000; ++i)
    ASSERT_EQ(heard[i], 128) << "sample " << i << " before the play";
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin() + 8000))
      << "the tone, sample for sample";
  for (std::size_t i = 8000 + expected.size(); i < heard.size(); ++i) {
    ASSERT_EQ(heard[i], 128) << "sample " << i << " after the tone";
  }
  // Two silent blocks, then the tone.
  EXPECT_EQ(std::find_if(heard.begin(), heard.end(), [](std::uint8_t s) { return s != 128; }) -
                heard.begin(),
            8000 + 320);
  EXPECT_EQ(strongestFrequency(heard.data() + 8320, expected.size() - 320, 600, 760), 683);
}

// A looping alarm, a sound refused while it plays, a stop, and a sweep after it: the same
// recording every time, each sound where its step put it.
TEST(AudioOnDevice, TwoRunsOfTheSameScenarioSoundTheSame) {
  const std::vector<Step> steps = {
      {Step::PlaySound, 300, DeepAlarmSound, BeepsStyle},
      {Step::PlaySound, 1700, FishSound2, BeepsStyle, Audio::DoNotInterrupt},
      {Step::StopLast, 2130},
      {Step::PlaySound, 2500, ShallowAlarmSound, EffectsStyle, Audio::DoNotInterrupt},
  };
  const std::vector<std::uint8_t> first = heardOnDevice(steps, 4000);
  const std::vector<std::uint8_t> second = heardOnDevice(steps, 4000);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  const std::string ids(first.begin() + 32000, first.end());
  // Play id 0 went to the start-up program.
  EXPECT_EQ(ids, " 1 -1 0 2");

  auto frequencyAt = [&](std::uint32_t fromMs, std::uint32_t ms) {
    return strongestFrequency(first.data() + fromMs * 8, ms * 8, 150, 1600);
  };
  // The alarm's two tones of 260 ms each, from 300 ms on, repeating.
  EXPECT_EQ(frequencyAt(300 + 60, 180), 683);
  EXPECT_EQ(frequencyAt(300 + 260 + 60, 180), 256);
  EXPECT_EQ(frequencyAt(300 + 1040 + 60, 180), 683);
  // Stopped at 2130 ms: silence until the sweep starts at 2500 ms.
  for (std::size_t i = 2130 * 8; i < 2500 * 8; ++i) ASSERT_EQ(first[i], 128) << "sample " << i;
  EXPECT_NE(first[2500 * 8 + 400], 128);
}

}  // namespace
}  // namespace r50::test

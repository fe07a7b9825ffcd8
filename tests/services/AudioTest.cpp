// The Audio server over a wave output of the test's own: play modes and ids, stop, the end of a
// program, volume, a missing device, the buffers it queues, and the sound settings record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/WaveOutput.h"
#include "services/Audio.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50::test {
namespace {

// Records what the server queues; the test says when a buffer has been played.
class FakeWaveOutput final : public platform::WaveOutput {
 public:
  bool open() override {
    ++opens;
    isOpen = openSucceeds;
    return openSucceeds;
  }
  bool write(int index, const std::uint8_t* samples, std::size_t count) override {
    written.push_back({index, std::vector<std::uint8_t>(samples, samples + count)});
    queued[index] = true;
    return true;
  }
  bool done(int index) override { return !queued[index]; }
  void reset() override {
    ++resets;
    queued[0] = queued[1] = false;
  }
  void close() override {
    ++closes;
    isOpen = false;
  }
  void waitForEvent(platform::Sleeper&) override {}

  void finish(int index) { queued[index] = false; }

  struct Write {
    int index;
    std::vector<std::uint8_t> samples;
  };
  bool openSucceeds = true;
  bool isOpen = false;
  bool queued[2] = {};
  int opens = 0, resets = 0, closes = 0;
  std::vector<Write> written;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { dataStorage().remove(SettingsRecord::Sound); }
  void TearDown() override { delete audio_; }

  Audio& make(platform::WaveOutput* output) {
    audio_ = new Audio(output);
    return *audio_;
  }
  static SharedHandle<SoundProgram> tones(std::initializer_list<std::uint16_t> frequencies,
                                          bool loop = false) {
    auto program = makeShared<SoundProgram>();
    if (loop) program->addLoopStart();
    for (std::uint16_t f : frequencies) program->addTone(f, 100);
    if (loop) program->addLoopEnd(0);
    return program;
  }
  static SharedHandle<SoundProgram> envelopeOnly() {
    auto program = makeShared<SoundProgram>();
    program->addEnvelope(20, 1024, 20, 512, 100);
    return program;
  }

  FakeWaveOutput output_;
  Audio* audio_ = nullptr;
};

TEST_F(AudioTest, PlayQueuesTwoBuffersAndTheAudioThreadRefillsEachOnceItHasBeenPlayed) {
  Audio& audio = make(&output_);
  EXPECT_EQ(audio.play(tones({500, 600, 700}), Audio::ReplacePlaying), 0);
  ASSERT_EQ(output_.written.size(), 2u);
  EXPECT_EQ(output_.written[0].index, 0);
  EXPECT_EQ(output_.written[1].index, 1);
  // The first note: 100 ms under the initial envelope is five blocks.
  EXPECT_EQ(output_.written[0].samples.size(), 5u * 160);
  // Nothing played yet: nothing to refill.
  audio.serviceOutput();
  EXPECT_EQ(output_.written.size(), 2u);
  output_.finish(0);
  audio.serviceOutput();
  ASSERT_EQ(output_.written.size(), 3u);
  EXPECT_EQ(output_.written[2].index, 0);
  // The last note queued; once both buffers are played the program is over.
  output_.finish(1);
  audio.serviceOutput();
  EXPECT_TRUE(audio.isPlaying());
  output_.finish(0);
  audio.serviceOutput();
  EXPECT_FALSE(audio.isPlaying());
  EXPECT_EQ(audio.currentPlayId(), Audio::kNoPlay);
  EXPECT_EQ(output_.closes, 1);
  EXPECT_FALSE(output_.isOpen);
}

TEST_F(AudioTest, DoNotInterruptLeavesAPlayingSoundAloneAndStopTakesOnlyItsOwnId) {
  Audio& audio = make(&output_);
  const std::int32_t first = audio.play(tones({500}, true), Audio::ReplacePlaying);
  const std::size_t writes = output_.written.size();
  EXPECT_EQ(audio.play(tones({900}), Audio::DoNotInterrupt), Audio::kNoPlay);
  EXPECT_EQ(audio.currentPlayId(), first);
  EXPECT_EQ(output_.resets, 0);
  EXPECT_EQ(output_.written.size(), writes);

  const std::int32_t second = audio.play(tones({900}, true), Audio::ReplacePlaying);
  EXPECT_EQ(second, first + 1);
  audio.stop(first);  // an old id: the newer sound plays on
  EXPECT_TRUE(audio.isPlaying());
  EXPECT_EQ(audio.currentPlayId(), second);
  audio.stop(Audio::kNoPlay);
  EXPECT_TRUE(audio.isPlaying());
  audio.stop(second);
  EXPECT_FALSE(audio.isPlaying());
  EXPECT_TRUE(output_.done(0) && output_.done(1));
  // A stopped sound is not refilled.
  const std::size_t afterStop = output_.written.size();
  audio.serviceOutput();
  EXPECT_EQ(output_.written.size(), afterStop);
}

// The start-up program holds only an envelope: it must not leave the server "playing", or no
// key click (played with DoNotInterrupt) would ever sound.
TEST_F(AudioTest, AProgramThatEndsByItselfNoLongerCountsAsPlaying) {
  Audio& audio = make(&output_);
  EXPECT_EQ(audio.play(envelopeOnly(), Audio::ReplacePlaying), 0);
  EXPECT_FALSE(audio.isPlaying());
  EXPECT_TRUE(output_.written.empty());
  EXPECT_EQ(audio.play(tones({2048}), Audio::DoNotInterrupt), 1);
  EXPECT_TRUE(audio.isPlaying());
  // A one-note sound: the second buffer stays empty; over once its buffer has played.
  EXPECT_EQ(output_.written.size(), 1u);
  output_.finish(0);
  audio.serviceOutput();
  EXPECT_FALSE(audio.isPlaying());
  EXPECT_EQ(audio.play(tones({2048}), Audio::DoNotInterrupt), 2);
}

TEST_F(AudioTest, WithoutASoundDeviceNothingPlaysAndNothingWaits) {
  output_.openSucceeds = false;
  Audio& audio = make(&output_);
  EXPECT_EQ(audio.play(tones({500}, true), Audio::ReplacePlaying), 0);
  EXPECT_FALSE(audio.isPlaying());
  EXPECT_TRUE(output_.written.empty());
  EXPECT_EQ(audio.play(tones({500}), Audio::DoNotInterrupt), 1);

  Audio silent(nullptr);
  EXPECT_EQ(silent.play(tones({500}, true), Audio::ReplacePlaying), 0);
  EXPECT_FALSE(silent.isPlaying());
  silent.serviceOutput();
}

TEST_F(AudioTest, VolumeScalesTheSoundsStartedAfterIt) {
  Audio& audio = make(&output_);
  auto peakOf = [&](const SharedHandle<SoundProgram>& program) {
    output_.written.clear();
    audio.play(program, Audio::ReplacePlaying);
    int peak = 0;
    for (std::uint8_t s : output_.written.at(0).samples) peak = std::max(peak, s - 128);
    return peak;
  };
  audio.play(envelopeOnly(), Audio::ReplacePlaying);
  EXPECT_EQ(peakOf(tones({1000})), 127);
  SoundSettings half;
  half.volume = 512;
  audio.setVolume(half);
  EXPECT_EQ(audio.volume(), 512);
  EXPECT_EQ(peakOf(tones({1000})), 64);
  // An envelope command recomputes its levels from its bases at the current volume.
  auto withEnvelope = envelopeOnly();
  withEnvelope->addTone(1000, 100);
  EXPECT_EQ(peakOf(withEnvelope), 64);
  SoundSettings loud;
  loud.volume = 60000;
  audio.setVolume(loud);
  EXPECT_EQ(audio.volume(), 1024);
}

std::uint32_t heardFirst = 0, heardSecond = 0;
void listener(std::uint32_t first, std::uint32_t second) {
  heardFirst = first;
  heardSecond = second;
}

TEST_F(AudioTest, SoundSettingsAreStoredAsRecord3WithTheirDefaultsWrittenWhenMissingOrShort) {
  Audio& audio = make(&output_);
  EXPECT_EQ(audio.getSoundSettings(), SoundSettings{});
  SharedArray<std::uint8_t> bytes;
  ASSERT_EQ(dataStorage().read(3, 0, bytes), StorageOk);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<std::uint8_t>{1, 1, 0x00, 0x04, 0, 0}));

  const std::uint8_t shortRecord[] = {0, 0, 0, 1};
  dataStorage().store(3, 0, shortRecord, sizeof shortRecord);
  EXPECT_EQ(audio.getSoundSettings(), SoundSettings{});
  ASSERT_EQ(dataStorage().read(3, 0, bytes), StorageOk);
  EXPECT_EQ(bytes.size(), SoundSettings::kStoredBytes);

  EXPECT_TRUE(audio.addSettingsListener(&listener));
  const SoundSettings chosen{0, 1, 512, 2};
  audio.setSoundSettings(chosen);
  EXPECT_EQ(audio.getSoundSettings(), chosen);
  EXPECT_EQ(audio.volume(), 512);
  EXPECT_EQ(heardFirst, 0x02000100u);
  EXPECT_EQ(heardSecond, 2u);
  ASSERT_EQ(dataStorage().read(3, 0, bytes), StorageOk);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<std::uint8_t>{0, 1, 0x00, 0x02, 2, 0}));
}

}  // namespace
}  // namespace r50::test

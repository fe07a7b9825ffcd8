// The window's sound: the conversion for devices that refuse 8 kHz 8-bit mono, and the program
// on a machine without a sound server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sstream>

#include "host/desktop/DesktopWaveOutput.h"
#include "host/desktop/SampleConverter.h"
#include "services/Audio.h"
#include "tests/support/ChildProcess.h"

namespace r50::desktop {
namespace {

using Encoding = SampleConverter::Encoding;

// The frames a converter makes from `samples`, as bytes, until the samples run out.
std::vector<std::uint8_t> convert(SampleConverter converter,
                                  const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  std::uint8_t current = samples.at(0);
  std::vector<std::uint8_t> frame(converter.bytesPerFrame());
  while (at < samples.size()) {
    converter.writeFrame(current, frame.data());
    out.insert(out.end(), frame.begin(), frame.end());
    for (int step = converter.advance(); step > 0; --step) {
      ++at;
      if (at < samples.size()) current = samples[at];
    }
  }
  return out;
}

TEST(SampleConverter, GivesTheDeviceItsRateChannelsAndSampleFormat) {
  const std::vector<std::uint8_t> samples = {128, 255, 0, 192};
  // The unit's own format passes through.
  EXPECT_TRUE(SampleConverter(8000, 1, Encoding::UInt8).isIdentity());
  EXPECT_EQ(convert(SampleConverter(8000, 1, Encoding::UInt8), samples), samples);

  // 16 kHz stereo 16-bit: each sample twice in time, on both channels, centred on 0.
  const std::vector<std::uint8_t> stereo16 =
      convert(SampleConverter(16000, 2, Encoding::Int16), samples);
  ASSERT_EQ(stereo16.size(), 4u * 2 * 2 * 2);
  auto int16At = [&](std::size_t frame, int channel) {
    std::int16_t v;
    std::memcpy(&v, stereo16.data() + frame * 4 + static_cast<std::size_t>(channel) * 2, 2);
    return v;
  };
  const std::int16_t expected[] = {0,          0,          127 * 256, 127 * 256,
                                   -128 * 256, -128 * 256, 64 * 256,  64 * 256};
  for (std::size_t f = 0; f < 8; ++f) {
    EXPECT_EQ(int16At(f, 0), expected[f]) << "frame " << f;
    EXPECT_EQ(int16At(f, 1), expected[f]) << "frame " << f;
  }

  // 44.1 kHz float: 5.5125 frames a sample on average, values in -1..1.
  const std::vector<std::uint8_t> floats =
      convert(SampleConverter(44100, 1, Encoding::Float), samples);
  const std::size_t frames = floats.size() / 4;
  EXPECT_GE(frames, 22u);
  EXPECT_LE(frames, 23u);
  float last;
  std::memcpy(&last, floats.data() + floats.size() - 4, 4);
  EXPECT_FLOAT_EQ(last, 0.5f);

  // A device slower than the unit skips samples rather than falling behind.
  EXPECT_EQ(convert(SampleConverter(4000, 1, Encoding::UInt8), samples),
            (std::vector<std::uint8_t>{128, 0}));
}

struct Result {
  int status;
  std::string output;
};

// Runs the program with the window drawn off screen and no sound server to reach, and stops it
// after `seconds`.
Result runWindowWithoutSoundServer(int seconds) {
  const std::string command =
      "QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:/nonexistent/sound "
      "XDG_RUNTIME_DIR=/nonexistent timeout -s TERM " +
      std::to_string(seconds) + " " + R50EMU_PATH + " --flash /tmp/r50-sound-test.dat 2>&1";
  Result result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::remove("/tmp/r50-sound-test.dat");
  return result;
}

TEST(DesktopSound, WithoutASoundServerTheWindowSaysSoOnceAndRunsSilent) {
  const Result r = runWindowWithoutSoundServer(3);
  // Still running when stopped: timeout reports 124.
  EXPECT_EQ(r.status, 124) << r.output;
  const std::string line = std::string("r50emu: ") + DesktopWaveOutput::kNoDeviceMessage + "\n";
  const std::size_t first = r.output.find(line);
  ASSERT_NE(first, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(line, first + 1), std::string::npos) << r.output;
  EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("PulseAudio"))) << r.output;
}

// With a sound server (a PulseAudio null sink will do), the Audio server's tone goes through the
// sink: every sample of its buffer is taken by the device, and the buffer is then done. Muted, the
// unit plays the tone just the same, at the same pace, but the device gets only silence.
// Skipped where no sound server runs.
TEST(DesktopSound, WithASoundServerAToneReachesTheDeviceUnlessMuted) {
  for (const bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "heard");
    const test::ChildOutcome outcome = test::runInChildProcess(
        [muted](std::string& output) {
          qputenv("QT_QPA_PLATFORM", "offscreen");
          static int argc = 1;
          static char name[] = "host_tests";
          static char* argv[] = {name, nullptr};
          QCoreApplication application(argc, argv);
          std::ostringstream notices;
          DesktopWaveOutput wave(notices);
          if (wave.isSilent()) {
            output = "silent";
            return;
          }
          wave.setMuted(muted);
          // Without a kernel the server works on this thread alone; the test services the output
          // as the audio thread would.
          Audio audio(&wave);
          auto tone = makeShared<SoundProgram>();
          tone->addTone(683, 2000);
          audio.play(tone, Audio::ReplacePlaying);
          QElapsedTimer timer;
          timer.start();
          while (timer.elapsed() < 6000 && audio.isPlaying()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            audio.serviceOutput();
          }
          output =
              std::to_string(wave.samplesPulled()) + (audio.isPlaying() ? " playing" : " ended");
          output += wave.soundFramesGiven() > 0 ? " sounded" : " quiet";
          // The device takes the sound as it plays it, not all at once.
          if (timer.elapsed() < 1800) output += " too fast";
        },
        30);
    if (outcome.output == "silent") GTEST_SKIP() << "no sound server to play to";
    ASSERT_TRUE(outcome.finished) << outcome.output;
    EXPECT_EQ(outcome.output, muted ? "16000 ended quiet" : "16000 ended sounded");
  }
}

}  // namespace
}  // namespace r50::desktop

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <mutex>

#include "host/desktop/SampleConverter.h"
#include "platform/WaveOutput.h"

class QAudioSink;

namespace r50::desktop {

class WaveSource;

// The window's sound: the unit's buffers played through Qt Multimedia's QAudioSink on the
// default output device, at 8 kHz 8-bit mono or converted to a format the device takes. The sink
// pulls samples all the time; between buffers it gets silence. Without a device, or once the sink
// reports an error, it says so in one plain line and the unit runs silent: open() is refused and
// every buffer counts as done.
//
// The device side calls write/done/reset under the kernel lock: those only copy into the two
// fixed buffers under a lock that the sink's thread holds for short copies and never while
// allocating.
class DesktopWaveOutput final : public platform::WaveOutput {
 public:
  static constexpr const char* kNoDeviceMessage = "no sound output device; the unit runs silent";

  // Makes the sink on the calling (Qt) thread. `notices` gets the one line about a missing
  // device.
  explicit DesktopWaveOutput(std::ostream& notices);
  ~DesktopWaveOutput() override;
  DesktopWaveOutput(const DesktopWaveOutput&) = delete;
  DesktopWaveOutput& operator=(const DesktopWaveOutput&) = delete;

  bool open() override;
  bool write(int index, const std::uint8_t* samples, std::size_t count) override;
  bool done(int index) override;
  void reset() override;
  void close() override;
  void waitForEvent(platform::Sleeper& sleeper) override;

  bool isSilent();
  // Muted, the device gets silence while the unit goes on playing: its buffers are taken at the
  // same pace and finish as they would, but none of their sound reaches the device.
  void setMuted(bool muted) { muted_.store(muted); }
  bool isMuted() const { return muted_.load(); }
  // Fills `bytes` with sound for the device: queued samples, then silence. On the sink's thread.
  std::size_t pull(std::uint8_t* bytes, std::size_t length);
  // How many bytes the sink may take now.
  std::size_t bytesDue();
  // Samples taken from the unit's buffers so far (for tests and diagnostics).
  std::uint64_t samplesPulled();
  // Frames given to the device that carried sound rather than silence.
  std::uint64_t soundFramesGiven();

 private:
  // Becomes the null sink: silent from now on, whatever was queued dropped.
  void goSilent();
  // Lock held: takes the next source sample, or silence when nothing is queued.
  std::uint8_t nextSample();

  // How far ahead of the clock the sink is fed.
  static constexpr double kLeadSeconds = 0.1;

  std::ostream& notices_;
  QAudioSink* sink_ = nullptr;
  WaveSource* source_ = nullptr;
  SampleConverter converter_;

  std::mutex mutex_;
  std::condition_variable event_;
  bool signalled_ = false;
  bool silent_ = false;
  std::atomic<bool> muted_{false};
  bool noticeGiven_ = false;
  std::uint8_t current_ = 128;
  std::uint64_t pulled_ = 0;
  std::uint64_t soundFrames_ = 0;
  std::uint64_t framesGiven_ = 0;
  std::chrono::steady_clock::time_point firstPull_;
  struct Buffer {
    std::uint8_t samples[40000];
    std::size_t length = 0;
    std::size_t position = 0;
    bool queued = false;
  };
  Buffer buffers_[kBuffers];
  // The order the queued buffers play in.
  int order_[kBuffers] = {-1, -1};
};

}  // namespace r50::desktop

#pragma once

#include <cstddef>
#include <cstdint>

namespace r50::desktop {

// Turns the unit's 8 kHz unsigned 8-bit mono samples into what a sound device takes when it
// refuses that format: another rate (each output frame holds the source sample of its moment),
// any channel count (the same sample on every channel) and 8-bit unsigned, 16-bit or 32-bit
// signed, or float samples. Plain C++, no allocation: it runs on the sound device's thread.
class SampleConverter {
 public:
  enum class Encoding { UInt8, Int16, Int32, Float };

  SampleConverter() = default;
  SampleConverter(int rate, int channels, Encoding encoding);

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  std::size_t bytesPerFrame() const {
    return static_cast<std::size_t>(channels_) * bytesPerSample_;
  }
  bool isIdentity() const {
    return rate_ == 8000 && channels_ == 1 && encoding_ == Encoding::UInt8;
  }

  // Writes one output frame for source sample `sample` at `out`.
  void writeFrame(std::uint8_t sample, std::uint8_t* out) const;
  // How many source samples the next output frame moves on by: 0 or 1 (or more when the device
  // is slower than 8 kHz). Keeps the fraction between calls.
  int advance();

 private:
  int rate_ = 8000;
  int channels_ = 1;
  Encoding encoding_ = Encoding::UInt8;
  std::size_t bytesPerSample_ = 1;
  // Source samples times the output rate, carried from frame to frame.
  long long fraction_ = 0;
};

}  // namespace r50::desktop

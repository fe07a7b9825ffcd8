/*
 * Converts each 8-bit source sample into one output frame in the chosen encoding and channel
 * count. It moves through the source at 8000/rate samples per output frame, carrying the remainder
 * in fraction_.
 */
#include "host/desktop/SampleConverter.h"

#include <cstring>

namespace r50::desktop {

SampleConverter::SampleConverter(int rate, int channels, Encoding encoding)
    : rate_(rate > 0 ? rate : 8000), channels_(channels > 0 ? channels : 1), encoding_(encoding) {
  switch (encoding_) {
    case Encoding::UInt8:
      bytesPerSample_ = 1;
      break;
    case Encoding::Int16:
      bytesPerSample_ = 2;
      break;
    case Encoding::Int32:
    case Encoding::Float:
      bytesPerSample_ = 4;
      break;
  }
}

void SampleConverter::writeFrame(std::uint8_t sample, std::uint8_t* out) const {
  // Centring makes 128 silence: sample 0 gives -32768 as Int16, -1.0 as Float and -2^31 as Int32,
  // each stored in host byte order.
  const int centred = sample - 128;  // -128..127
  std::uint8_t bytes[4] = {};
  switch (encoding_) {
    case Encoding::UInt8:
      bytes[0] = sample;
      break;
    case Encoding::Int16: {
      const auto v = static_cast<std::int16_t>(centred * 256);
      std::memcpy(bytes, &v, 2);
      break;
    }
    case Encoding::Int32: {
      const auto v = static_cast<std::int32_t>(centred) * 16777216;
      std::memcpy(bytes, &v, 4);
      break;
    }
    case Encoding::Float: {
      const float v = static_cast<float>(centred) / 128.0f;
      std::memcpy(bytes, &v, 4);
      break;
    }
  }
  for (int c = 0; c < channels_; ++c)
    std::memcpy(out + static_cast<std::size_t>(c) * bytesPerSample_, bytes, bytesPerSample_);
}

int SampleConverter::advance() {
  // At 48000 Hz each call adds 8000, so a step comes every sixth frame; at 4000 Hz each call steps
  // twice.
  fraction_ += 8000;
  int steps = 0;
  while (fraction_ >= rate_) {
    fraction_ -= rate_;
    ++steps;
  }
  return steps;
}

}  // namespace r50::desktop

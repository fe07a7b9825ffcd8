#pragma once

#include <cstdint>

namespace r50 {

// Sizes of the buffers the sonar engine passes between its processing steps.

// One ping as received: amplitude 0..255 per sample, sample 0 at range top, the last sample at
// range bottom.
inline constexpr int kRawPingSamples = 1280;
// The ping re-sampled onto depth 0 .. DigitalLL in equal bins (the bottom tracker's view of it).
inline constexpr int kDepthBins = 2000;
// Receiver noise samples taken on every 50 ms duty.
inline constexpr int kNoiseWindowSamples = 200;

// The sensitivity bounds of the frequency channel, as sample values: ChartLine and the bottom
// tracker's thresholds live in low .. high.
inline constexpr int kSensitivityLow = 3;
inline constexpr int kSensitivityHigh = 200;

}  // namespace r50

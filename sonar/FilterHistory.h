#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "sonar/SonarBuffers.h"

namespace r50 {

// The ping-to-ping memory of the signal filters: a ring of the last 4 inputs (for the ping
// minimum filter) and a per-sample running average in 1/16 units (for the surface clarity filter).
// The engine keeps two: the first filters pings, the second the noise window.
class FilterHistory : public HeapObject {
 public:
  static constexpr int kSlots = 4;

  // Every surface average starts at 8 (half a unit).
  FilterHistory();

  // Stores `input` (length samples, at most kRawPingSamples) as the newest entry of the ring, then
  // replaces each sample by the minimum of itself and the same sample of the `depth` previous
  // inputs (depth 0..3; 0 only stores). A pending clear request empties the ring first.
  void pingMinimum(std::uint8_t* input, int length, int depth);

  // Takes the surface clutter off the top of a ping (kRawPingSamples samples). Level 0 leaves the
  // ping unchanged; levels 1, 2, 3 work on surfaceRow + 20, 40, 60 rows with a starting gain of
  // 1.0, 1.5, 2.0 that falls to 0 over those rows: each sample loses its running average times
  // the gain; the averages of the samples below are updated without changing them. A pending
  // average init request first re-seeds every average from this ping.
  void surfaceClarity(std::uint8_t* ping, int surfaceRow);

  // Clears the ring before the next input, and re-seeds the averages from the next ping.
  void requestRestart() {
    clearRequest_ = true;
    averageInitRequest_ = true;
  }
  void setSurfaceClarityLevel(int level) { surfaceClarityLevel_ = level; }
  int surfaceClarityLevel() const { return surfaceClarityLevel_; }
  std::int32_t surfaceAverage(int sample) const { return averages_[static_cast<std::size_t>(sample)]; }

 private:
  std::array<std::array<std::uint8_t, kRawPingSamples>, kSlots> ring_{};
  bool clearRequest_ = false;
  std::int16_t ringIndex_ = 0;
  std::int32_t surfaceClarityLevel_ = 0;
  std::array<std::int32_t, kRawPingSamples> averages_{};
  bool averageInitRequest_ = false;
};

}  // namespace r50

/*
 * Implements the two ping-to-ping filters, each working in place on the caller's buffer.
 * pingMinimum writes each input into a four-slot ring and lowers every sample to the minimum over
 * the newest depth + 1 entries. surfaceClarity subtracts a fading share of a per-sample running
 * average from the top rows. Flags set by requestRestart are consumed at the start of the next
 * matching call.
 */
#include "sonar/FilterHistory.h"

#include <algorithm>
#include <cstring>

#include "foundation/Numeric.h"

namespace r50 {

FilterHistory::FilterHistory() {
  averages_.fill(8);
}

void FilterHistory::pingMinimum(std::uint8_t* input, int length, int depth) {
  if (clearRequest_) {
    for (auto& slot : ring_) slot.fill(0);
    clearRequest_ = false;
  }
  length = std::clamp(length, 0, kRawPingSamples);
  depth = std::clamp(depth, 0, kSlots - 1);
  // The index steps backwards, so the newest entry sits at ringIndex_ and older ones at +1, +2, +3
  // mod 4. For example, index 0 becomes 3, and the earlier inputs are in slots 0, 1 and 2.
  ringIndex_ = static_cast<std::int16_t>((ringIndex_ + kSlots - 1) % kSlots);
  std::memcpy(ring_[static_cast<std::size_t>(ringIndex_)].data(), input, static_cast<std::size_t>(length));
  for (int k = 1; k <= depth; ++k) {
    const auto& previous = ring_[static_cast<std::size_t>((ringIndex_ + k) % kSlots)];
    for (int i = 0; i < length; ++i) input[i] = std::min(input[i], previous[static_cast<std::size_t>(i)]);
  }
}

void FilterHistory::surfaceClarity(std::uint8_t* ping, int surfaceRow) {
  if (averageInitRequest_) {
    // Scaled by 16 with half a unit added, so average >> 4 gives back the ping sample itself.
    for (int i = 0; i < kRawPingSamples; ++i) averages_[static_cast<std::size_t>(i)] = ping[i] * 16 + 8;
    averageInitRequest_ = false;
  }
  // Outside levels 1..3 the averages are not updated either.
  if (surfaceClarityLevel_ < 1 || surfaceClarityLevel_ > 3) return;
  static constexpr int kExtraRows[4] = {0, 20, 40, 60};
  static constexpr float kStartGain[4] = {0.0f, 1.0f, 1.5f, 2.0f};
  // Clamping keeps the rows inside the buffer. When n is 0 the first loop is skipped, so the
  // division below never sees zero.
  const int n = std::clamp(surfaceRow + kExtraRows[surfaceClarityLevel_], 0, kRawPingSamples);
  // The gain falls in equal steps from its start to nothing after n rows: row i uses
  // start x (n - i) / n.
  const float start = kStartGain[surfaceClarityLevel_];
  int i = 0;
  for (; i < n; ++i) {
    std::int32_t& average = averages_[static_cast<std::size_t>(i)];
    // This is an exponential average with weight 1/16, kept in 1/16 units. For example, 1608 with
    // sample 120 becomes 1608 + 120 - 100 = 1628.
    average += ping[i] - (average >> 4);
    const float gain = start * static_cast<float>(n - i) / static_cast<float>(n);
    ping[i] = static_cast<std::uint8_t>(
        std::clamp(ping[i] - roundNearest(static_cast<float>(average / 16) * gain), 0, 254));
  }
  for (; i < kRawPingSamples; ++i) {
    std::int32_t& average = averages_[static_cast<std::size_t>(i)];
    average += ping[i] - (average >> 4);
  }
}

}  // namespace r50

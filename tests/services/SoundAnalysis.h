#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace r50::test {

// The power of `frequency` in 8 kHz unsigned 8-bit samples (Goertzel).
inline double goertzelPower(const std::uint8_t* samples, std::size_t count, double frequency) {
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / 8000.0);
  double previous = 0.0, beforePrevious = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double current = (samples[i] - 128.0) + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  return previous * previous + beforePrevious * beforePrevious -
         coefficient * previous * beforePrevious;
}

// The frequency between `from` and `to` Hz (1 Hz steps) with the most power.
inline int strongestFrequency(const std::uint8_t* samples, std::size_t count, int from, int to) {
  int best = from;
  double bestPower = -1.0;
  for (int f = from; f <= to; ++f) {
    const double power = goertzelPower(samples, count, f);
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

// Crossings of the midline from below, per second.
inline double risingCrossingsPerSecond(const std::uint8_t* samples, std::size_t count) {
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (samples[i - 1] < 128 && samples[i] >= 128) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * 8000.0 / static_cast<double>(last - first);
}

}  // namespace r50::test

#include "sonar/BottomTracker.h"

#include <algorithm>

#include "foundation/Numeric.h"
#include "kernel/KernelLock.h"
#include "sonar/SonarBuffers.h"

namespace r50 {

namespace {

constexpr std::int32_t kLastBin = kDepthBins - 1;
constexpr std::int32_t kLastRawSample = kRawPingSamples - 1;
// Misses in a row after which tracking counts the bottom as lost.
constexpr std::int32_t kMissesBeforeLost = 16;
// Hits in a row that accept a bottom while acquiring or lost.
constexpr std::int32_t kHitsToAccept = 3;
// Pings spent acquiring in one regime before its record starts over.
constexpr std::int32_t kAcquirePings = 50;

}  // namespace

const std::array<BottomTracker::RegimeParameters, BottomTracker::kRegimes> BottomTracker::kRegimeTable = {{
    // DigLine initial, minimum, maximum, strong margin; initial depth; acquire window; surface
    // minimum, maximum, reset; leave upward, downward.
    {150, 30, 255, 3, 15.0f, 0.4f, 30.0f, 0.4f, 10.0f, 0.75f, 0.0f, 25.0f},
    {150, 10, 230, 16, 80.0f, 20.0f, 300.0f, 4.0f, 20.0f, 5.0f, 25.0f, 135.0f},
    {40, 3, 200, 16, 460.0f, 275.0f, 800.0f, 5.0f, 25.0f, 5.0f, 135.0f, 1000.0f},
}};

void BottomTracker::RegimeRecord::copyFrom(const RegimeRecord& other) {
  if (&other == this) return;
  LastValidDepth = other.LastValidDepth;
  OldSurfaceDepth = other.OldSurfaceDepth;
  DigLine = other.DigLine;
  noEcho = other.noEcho;
  miss = other.miss;
  hit = other.hit;
  lastChange = other.lastChange;
  NoiseCount = other.NoiseCount;
  acquireCount = other.acquireCount;
  maxNoiseAverage.assign(other.maxNoiseAverage);
  maxNoiseHistory.assign(other.maxNoiseHistory);
}

BottomTracker::BottomTracker() {
  brightAverage_.push(853);
  for (RegimeRecord& record : regimes_) record.NoiseCount = 0;
  reset(0);
}

void BottomTracker::reset(int /*channel*/) {
  moveRegime(0, false);
  for (int r = 0; r < kRegimes; ++r) {
    const RegimeParameters& p = kRegimeTable[static_cast<std::size_t>(r)];
    RegimeRecord& record = regimes_[static_cast<std::size_t>(r)];
    record.LastValidDepth = p.initialDepth;
    record.OldSurfaceDepth = p.surfaceReset;
    record.DigLine = p.initialDigLine;
    record.noEcho = 1;
    record.miss = 0;
    record.hit = 0;
    record.lastChange = 0;
    record.acquireCount = 0;
  }
  acquiring_ = true;
  lost_ = false;
  deepTries_ = 0;
}

void BottomTracker::enterLost() {
  acquiring_ = false;
  lost_ = true;
  RegimeRecord& record = regime();
  record.hit = 0;
  record.acquireCount = 0;
  record.lastChange = 0;
}

std::int32_t BottomTracker::toBins(float depth, float binSize) const {
  return roundNearest(depth / binSize);
}

void BottomTracker::moveRegime(int index, bool copy) {
  // The tick's noise update writes the current regime's record inside its interrupt bracket. Under
  // the kernel lock it finds either the old regime or the new one with its record complete, never
  // a record half copied (an average whose samples and sum disagree would stay so for good).
  KernelLock::Guard guard(kernelLock());
  if (copy) regimes_[static_cast<std::size_t>(index)].copyFrom(regime());
  regime_ = index;
}

BottomTracker::Result BottomTracker::track(const std::uint8_t* rawPing, float depthPerRawSample, float rangeTop,
                                           float rangeBottom, int channel, const std::uint8_t* col, float binSize,
                                           std::int32_t noiseMean, std::uint8_t maxNoiseValue) {
  Result result;
  if (!(binSize > 0.0f)) binSize = 1.0f;

  // Working copies of the current regime's state.
  std::int32_t T = regime().DigLine;
  std::int32_t miss = regime().miss;
  std::int32_t hit = regime().hit;
  float last = regime().LastValidDepth;
  std::int32_t maximum = parameters().maximumDigLine;
  const auto reload = [&] {
    T = regime().DigLine;
    miss = regime().miss;
    hit = regime().hit;
    last = regime().LastValidDepth;
    maximum = parameters().maximumDigLine;
  };
  const auto bins = [&](float depth) { return toBins(depth, binSize); };
  const auto sample = [&](std::int32_t bin) -> std::int32_t { return col[bin]; };

  // 1. Expected bottom and the noise level.
  std::int32_t e = std::clamp(bins(last), 0, kLastBin);
  const std::int32_t N = maxNoiseValue;
  const std::int32_t L = (N & 0xF0) <= 32 ? N + 2 : N + N / 16;
  bool found = false;
  bool strong = false;
  std::int32_t pos = e;
  float surfaceDepth = regime().OldSurfaceDepth;

  if (L >= T) {
    // 2. Too noisy to look: raise the threshold.
    T = T > maximum - 6 ? maximum : T + 6;
    regime().noEcho = 0;
  } else {
    // 3. Thresholds and the length of quiet water that ends the surface clutter.
    const std::int32_t margin = parameters().strongMargin;
    const std::int32_t S = T > 255 - margin ? 255 : T + margin;
    std::int32_t Q;
    if (lost_ || acquiring_) {
      Q = regime_ == 0 ? 12 : 25;
    } else {
      Q = last < 10.0f ? roundNearest(last * 9.0f) : 90;
      Q = std::max(Q, 3);
    }

    // 4. Surface clutter.
    {
      const RegimeParameters& p = parameters();
      RegimeRecord& R = regime();
      const std::int32_t C = std::max(T - 15, kSensitivityLow);
      std::int32_t i = 1;
      while (i < 11 && sample(i) < C) ++i;
      i = std::max(i, bins(p.minimumSurface));
      const std::int32_t deepest = std::min(bins(p.maximumSurface), kLastBin);
      std::int32_t quiet = 0;
      while (i < e && i < deepest) {
        if (sample(i) < C) {
          if (quiet + 1 > Q) break;
          ++quiet;
        } else {
          quiet = 0;
        }
        ++i;
      }
      float depth = std::max(static_cast<float>(i) * binSize, p.minimumSurface);
      if (depth >= p.maximumSurface) {
        R.OldSurfaceDepth = p.surfaceReset;
        R.noEcho = 1;
      } else {
        // The surface clutter may rise by at most 0.3 feet per ping.
        depth = std::max(depth, R.OldSurfaceDepth - 0.3f);
        R.OldSurfaceDepth = depth;
      }
      surfaceDepth = R.OldSurfaceDepth;
    }
    const std::int32_t s = std::clamp(bins(surfaceDepth), 0, kLastBin);

    // 5. Too many misses while tracking: the bottom is lost.
    if (isTracking() && miss > kMissesBeforeLost) {
      enterLost();
      reload();
    }

    // 6. The search window.
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    if (!acquiring_ || hit > 0) {
      std::int32_t w;
      float W;
      if (!lost_ || miss < kMissesBeforeLost) {
        w = bins(3.0f) + ((miss * 4 + 10) * e) / 100;
        if (w > bins(50.0f)) {
          w = bins(50.0f);
          W = 50.0f;
        } else {
          W = 0.0f;
        }
      } else {
        W = std::min(static_cast<float>(miss * 4 + 10) * last * 0.01f + 3.0f, 50.0f);
        W = static_cast<float>(miss - kMissesBeforeLost) * 10.0f + W;
        w = bins(W);
      }
      if (lost_ && last - W < 10.0f && 2.0f * W + last > 750.0f) {
        // The window has widened past any bottom the unit can see: start over.
        reset(channel);
        reload();
      }
      top = e - w;
      bottom = e + 2 * w;
      pos = e;
    }
    if (acquiring_ && hit == 0) {
      top = bins(parameters().acquireTop);
      bottom = bins(parameters().acquireBottom);
    }
    top = std::min(std::max(top, s), kLastBin);
    bottom = std::clamp(bottom, 0, kLastBin);
    windowTop_ = static_cast<float>(top) * binSize;
    windowBottom_ = static_cast<float>(bottom) * binSize;

    // 7. The first echo above the threshold in the window; a strong one ends the scan.
    for (std::int32_t i = top; i < bottom; ++i) {
      if (!found && sample(i) > T) {
        found = true;
        pos = i;
        regime().noEcho = 0;
      }
      if (sample(i) > S) {
        strong = true;
        regime().noEcho = 0;
        break;
      }
    }

    // 8. An echo right below the clutter is clutter, not the bottom.
    if (found && pos <= s + Q) {
      T = T > maximum - 50 ? maximum : T + 50;
      found = false;
      if (lost_ || acquiring_) {
        hit = 0;
        regime().noEcho = 1;
      }
    }

    // 9. An echo above the window (the window may hold the second echo).
    {
      const std::int32_t from = std::max(top / 2, s);
      const std::int32_t end = bottom / 2 > top ? top - 1 : bottom / 2;
      for (std::int32_t i = from; i < end; ++i) {
        if (sample(i) > T) strong = true;
      }
    }

    // 10. The threshold follows the echo: up while it is strong, down otherwise.
    RegimeRecord& R = regime();
    if (strong) {
      T = std::min(T + (R.lastChange == 1 ? 8 : 4), maximum);
      R.lastChange = 1;
      R.noEcho = 0;
    } else if (R.noEcho != 0) {
      T -= 12;
    } else {
      T -= R.lastChange == -1 ? 4 : 12;
      R.lastChange = -1;
    }
    T = std::max<std::int32_t>(T, parameters().minimumDigLine);

    // 11. Echoes below the window raise the threshold to their level.
    for (std::int32_t i = bottom; i <= kLastBin; ++i) {
      if (sample(i) > T) {
        T = sample(i);
        R.lastChange = 1;
        R.noEcho = 0;
      }
    }
    if (depthPerRawSample > 0.0f) {
      const std::int32_t first =
          std::max(roundNearest((static_cast<float>(bottom) * binSize - rangeTop) / depthPerRawSample), 0);
      for (std::int32_t i = first; i <= kLastRawSample; ++i) {
        if (rawPing[i] > T) {
          T = rawPing[i];
          R.lastChange = 1;
          R.noEcho = 0;
        }
      }
    }

    // 12. While acquiring, a strong echo below the window means this is not the bottom.
    if (acquiring_ && found) {
      for (std::int32_t i = bottom; i <= kLastBin; ++i) {
        if (sample(i) > S) {
          found = false;
          T = std::min(T + (R.lastChange != 1 ? 4 : 8), maximum);
          R.lastChange = 1;
          R.noEcho = 0;
          break;
        }
      }
    }
  }

  // 13. A threshold at the noise level sees nothing.
  if (T <= L) {
    T = T > maximum - 6 ? maximum : T + 6;
    regime().noEcho = 0;
    found = false;
  }

  bool skipToStore = false;
  if (!found) {
    // 14. No bottom in this ping.
    const RegimeParameters& p = parameters();
    RegimeRecord& R = regime();
    if (acquiring_ && regime_ == 0 && T == p.minimumDigLine) T = maximum;
    if (acquiring_) {
      if (R.acquireCount++ >= kAcquirePings) {
        R.acquireCount = 0;
        R.OldSurfaceDepth = p.surfaceReset;
        R.noEcho = 1;
        T = p.initialDigLine;
        last = p.initialDepth;
        miss = 0;
        hit = 0;
        skipToStore = true;
      }
    }
    if (!skipToStore) {
      ++miss;
      if (acquiring_ && (hit == 0 || kHitsToAccept - hit > 8 - miss)) {
        // Nothing here: try the next regime.
        R.DigLine = static_cast<std::uint8_t>(std::clamp(T, 0, 255));
        std::int32_t next = regime_ + 1;
        if (next >= kRegimes || kRegimeTable[static_cast<std::size_t>(next)].leaveUpward >= 1000.0f) next = 0;
        if (depthRing_[0] < 80.0f && rangeBottom < 200.0f && next >= 2) {
          // Shallow water on a short range: the deep regime is tried only every fourth time.
          if (++deepTries_ >= 4) {
            deepTries_ = 0;
          } else {
            next = 0;
          }
        }
        moveRegime(next, false);
        T = regime().DigLine;
        last = parameters().initialDepth;
        miss = 0;
        hit = 0;
      }
    }
  } else {
    // 15. An echo: a hit, accepted after three in a row.
    last = static_cast<float>(pos) * binSize;
    if (lost_ || acquiring_) {
      if (hit == 0) miss = 0;
      ++miss;
      ++hit;
      if (hit < kHitsToAccept) found = false;
    }
    if (found) {
      miss = 0;
      if (isTracking()) {
        depthRing_[static_cast<std::size_t>(depthIndex_)] = last;
        depthIndex_ = (depthIndex_ + 1) % kDepthSlots;
      } else {
        regime().acquireCount = 0;
        acquiring_ = false;
        lost_ = false;
        depthRing_.fill(last);
        edgeRing_.fill(last);
      }
      if (regime_ > 0 && last < parameters().leaveUpward) moveRegime(regime_ - 1, true);
      if (regime_ < 2 && last > parameters().leaveDownward) moveRegime(regime_ + 1, true);
    }
  }

  // 16. Keep the working values in the current regime.
  RegimeRecord& R = regime();
  R.LastValidDepth = last;
  R.miss = miss;
  R.hit = hit;
  R.DigLine = static_cast<std::uint8_t>(std::clamp(T, 0, 255));

  // 17. The digital depth: the mean of the last 8 accepted depths.
  float sum = 0.0f;
  for (float depth : depthRing_) sum += depth;
  result.digitalDepth = sum * 0.125f;

  // 18. The top edge of the bottom echo: up from the digital depth to 4 quiet bins.
  {
    const std::int32_t b = std::clamp(bins(result.digitalDepth), 0, kLastBin);
    const std::int32_t stop = std::max(b - 900, 0);
    std::int32_t E = noiseMean + 15;
    std::int32_t quiet = 0;
    std::int32_t end = stop;
    for (;;) {
      std::int32_t i = b;
      bool ended = false;
      for (; i > stop; --i) {
        if (sample(i) < E) {
          if (++quiet == 4) {
            ended = true;
            break;
          }
        } else {
          quiet = 0;
        }
      }
      if (ended) {
        end = i;
        break;
      }
      if (b - 4 > stop && E <= 255) {
        E += 15;
        continue;
      }
      end = stop;
      break;
    }
    edgeRing_[static_cast<std::size_t>(edgeIndex_)] = static_cast<float>(end) * binSize;
    edgeIndex_ = (edgeIndex_ + 1) % kEdgeSlots;
    float edges = 0.0f;
    for (float depth : edgeRing_) edges += depth;
    result.bottomEdge = edges * 0.2f;
  }

  // 19. Tracking holds the depth through misses.
  result.valid = isTracking() ? true : found;
  result.surfaceDepth = surfaceDepth;
  return result;
}

}  // namespace r50

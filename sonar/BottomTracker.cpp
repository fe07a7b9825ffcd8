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

void BottomTracker::moveRegime(int index, bool copy) {
  // The tick's noise update writes the current regime's record inside its interrupt bracket. Under
  // the kernel lock it finds either the old regime or the new one with its record complete, never
  // a record half copied (an average whose samples and sum disagree would stay so for good).
  KernelLock::Guard guard(kernelLock());
  if (copy) regimes_[static_cast<std::size_t>(index)].copyFrom(regime());
  regime_ = index;
}

std::int32_t BottomTracker::Scan::bins(float depth) const { return roundNearest(depth / binSize); }

BottomTracker::Result BottomTracker::track(const Ping& ping) {
  Scan scan = beginScan(ping);
  if (scan.noiseLevel >= scan.digLine) {
    // Too noisy to look: raise the threshold.
    raiseAboveNoise(scan);
  } else {
    searchPing(scan);
  }
  // A threshold at the noise level sees nothing.
  if (scan.digLine <= scan.noiseLevel) raiseAboveNoise(scan);
  if (scan.found) {
    hitEcho(scan);
  } else {
    missed(scan);
  }
  storeScan(scan);

  Result result;
  result.digitalDepth = digitalDepth();
  result.bottomEdge = trackBottomEdge(scan, result.digitalDepth);
  // Tracking holds the depth through misses.
  result.valid = isTracking() ? true : scan.found;
  result.surfaceDepth = scan.surfaceDepth;
  return result;
}

// The working copies of the current regime's state, where the bottom is expected and the noise
// level.
BottomTracker::Scan BottomTracker::beginScan(const Ping& ping) {
  Scan scan;
  scan.ping = &ping;
  scan.binSize = ping.binSize > 0.0f ? ping.binSize : 1.0f;
  reloadScan(scan);
  scan.expectedBin = std::clamp(scan.bins(scan.last), 0, kLastBin);
  const std::int32_t noise = ping.maxNoiseValue;
  scan.noiseLevel = (noise & 0xF0) <= 32 ? noise + 2 : noise + noise / 16;
  scan.echoBin = scan.expectedBin;
  scan.surfaceDepth = regime().OldSurfaceDepth;
  return scan;
}

void BottomTracker::reloadScan(Scan& scan) {
  const RegimeRecord& record = regime();
  scan.digLine = record.DigLine;
  scan.miss = record.miss;
  scan.hit = record.hit;
  scan.last = record.LastValidDepth;
  scan.maximumDigLine = parameters().maximumDigLine;
}

void BottomTracker::searchPing(Scan& scan) {
  setSearchLines(scan);
  measureSurface(scan);
  if (isTracking() && scan.miss > kMissesBeforeLost) {
    enterLost();
    reloadScan(scan);
  }
  placeWindow(scan);
  scanWindow(scan);
  rejectClutterEcho(scan);
  lookAboveWindow(scan);
  followEcho(scan);
  raiseToEchoesBelow(scan);
  rejectIfStrongBelow(scan);
}

// The line of a strong echo, and the length of quiet water that ends the surface clutter.
void BottomTracker::setSearchLines(Scan& scan) {
  const std::int32_t margin = parameters().strongMargin;
  scan.strongLine = scan.digLine > 255 - margin ? 255 : scan.digLine + margin;
  if (lost_ || acquiring_) {
    scan.quietBins = regime_ == 0 ? 12 : 25;
  } else {
    scan.quietBins = std::max(scan.last < 10.0f ? roundNearest(scan.last * 9.0f) : 90, 3);
  }
}

// The surface clutter ends at the first run of quiet water above the expected bottom.
void BottomTracker::measureSurface(Scan& scan) {
  const RegimeParameters& p = parameters();
  RegimeRecord& R = regime();
  const std::int32_t clutter = std::max(scan.digLine - 15, kSensitivityLow);
  std::int32_t i = 1;
  while (i < 11 && scan.sample(i) < clutter) ++i;
  i = std::max(i, scan.bins(p.minimumSurface));
  const std::int32_t deepest = std::min(scan.bins(p.maximumSurface), kLastBin);
  std::int32_t quiet = 0;
  while (i < scan.expectedBin && i < deepest) {
    if (scan.sample(i) < clutter) {
      if (quiet + 1 > scan.quietBins) break;
      ++quiet;
    } else {
      quiet = 0;
    }
    ++i;
  }
  float depth = std::max(static_cast<float>(i) * scan.binSize, p.minimumSurface);
  if (depth >= p.maximumSurface) {
    R.OldSurfaceDepth = p.surfaceReset;
    R.noEcho = 1;
  } else {
    // The surface clutter may rise by at most 0.3 feet per ping.
    depth = std::max(depth, R.OldSurfaceDepth - 0.3f);
    R.OldSurfaceDepth = depth;
  }
  scan.surfaceDepth = R.OldSurfaceDepth;
  scan.surfaceBin = std::clamp(scan.bins(scan.surfaceDepth), 0, kLastBin);
}

// Around the expected bottom, wider with every miss; while acquiring, the regime's fixed window.
// Never above the surface clutter.
void BottomTracker::placeWindow(Scan& scan) {
  const std::int32_t e = scan.expectedBin;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  if (!acquiring_ || scan.hit > 0) {
    std::int32_t w;
    float W;
    if (!lost_ || scan.miss < kMissesBeforeLost) {
      w = scan.bins(3.0f) + ((scan.miss * 4 + 10) * e) / 100;
      if (w > scan.bins(50.0f)) {
        w = scan.bins(50.0f);
        W = 50.0f;
      } else {
        W = 0.0f;
      }
    } else {
      W = std::min(static_cast<float>(scan.miss * 4 + 10) * scan.last * 0.01f + 3.0f, 50.0f);
      W = static_cast<float>(scan.miss - kMissesBeforeLost) * 10.0f + W;
      w = scan.bins(W);
    }
    if (lost_ && scan.last - W < 10.0f && 2.0f * W + scan.last > 750.0f) {
      // The window has widened past any bottom the unit can see: start over.
      reset(scan.ping->channel);
      reloadScan(scan);
    }
    top = e - w;
    bottom = e + 2 * w;
    scan.echoBin = e;
  }
  if (acquiring_ && scan.hit == 0) {
    top = scan.bins(parameters().acquireTop);
    bottom = scan.bins(parameters().acquireBottom);
  }
  scan.windowTop = std::min(std::max(top, scan.surfaceBin), kLastBin);
  scan.windowBottom = std::clamp(bottom, 0, kLastBin);
  windowTop_ = static_cast<float>(scan.windowTop) * scan.binSize;
  windowBottom_ = static_cast<float>(scan.windowBottom) * scan.binSize;
}

// The first echo above the threshold in the window; a strong one ends the scan.
void BottomTracker::scanWindow(Scan& scan) {
  for (std::int32_t i = scan.windowTop; i < scan.windowBottom; ++i) {
    if (!scan.found && scan.sample(i) > scan.digLine) {
      scan.found = true;
      scan.echoBin = i;
      regime().noEcho = 0;
    }
    if (scan.sample(i) > scan.strongLine) {
      scan.strong = true;
      regime().noEcho = 0;
      break;
    }
  }
}

// An echo right below the clutter is clutter, not the bottom.
void BottomTracker::rejectClutterEcho(Scan& scan) {
  if (!scan.found || scan.echoBin > scan.surfaceBin + scan.quietBins) return;
  scan.digLine = scan.digLine > scan.maximumDigLine - 50 ? scan.maximumDigLine : scan.digLine + 50;
  scan.found = false;
  if (lost_ || acquiring_) {
    scan.hit = 0;
    regime().noEcho = 1;
  }
}

// An echo above the window makes the threshold rise (the window may hold the second echo).
void BottomTracker::lookAboveWindow(Scan& scan) {
  const std::int32_t from = std::max(scan.windowTop / 2, scan.surfaceBin);
  const std::int32_t end = scan.windowBottom / 2 > scan.windowTop ? scan.windowTop - 1 : scan.windowBottom / 2;
  for (std::int32_t i = from; i < end; ++i) {
    if (scan.sample(i) > scan.digLine) scan.strong = true;
  }
}

// The threshold follows the echo: up while it is strong, down otherwise.
void BottomTracker::followEcho(Scan& scan) {
  RegimeRecord& R = regime();
  if (scan.strong) {
    scan.digLine = std::min(scan.digLine + (R.lastChange == 1 ? 8 : 4), scan.maximumDigLine);
    R.lastChange = 1;
    R.noEcho = 0;
  } else if (R.noEcho != 0) {
    scan.digLine -= 12;
  } else {
    scan.digLine -= R.lastChange == -1 ? 4 : 12;
    R.lastChange = -1;
  }
  scan.digLine = std::max<std::int32_t>(scan.digLine, parameters().minimumDigLine);
}

// Echoes below the window, in the bins and in the raw ping, raise the threshold to their level.
void BottomTracker::raiseToEchoesBelow(Scan& scan) {
  RegimeRecord& R = regime();
  const auto raiseTo = [&](std::int32_t level) {
    if (level <= scan.digLine) return;
    scan.digLine = level;
    R.lastChange = 1;
    R.noEcho = 0;
  };
  for (std::int32_t i = scan.windowBottom; i <= kLastBin; ++i) raiseTo(scan.sample(i));
  const Ping& ping = *scan.ping;
  if (!(ping.depthPerRawSample > 0.0f)) return;
  const std::int32_t first = std::max(
      roundNearest((static_cast<float>(scan.windowBottom) * scan.binSize - ping.rangeTop) / ping.depthPerRawSample), 0);
  for (std::int32_t i = first; i <= kLastRawSample; ++i) raiseTo(ping.raw[i]);
}

// While acquiring, a strong echo below the window means this is not the bottom.
void BottomTracker::rejectIfStrongBelow(Scan& scan) {
  if (!acquiring_ || !scan.found) return;
  RegimeRecord& R = regime();
  for (std::int32_t i = scan.windowBottom; i <= kLastBin; ++i) {
    if (scan.sample(i) > scan.strongLine) {
      scan.found = false;
      scan.digLine = std::min(scan.digLine + (R.lastChange != 1 ? 4 : 8), scan.maximumDigLine);
      R.lastChange = 1;
      R.noEcho = 0;
      return;
    }
  }
}

// The threshold rises above the noise, and no echo counts in this ping.
void BottomTracker::raiseAboveNoise(Scan& scan) {
  scan.digLine = scan.digLine > scan.maximumDigLine - 6 ? scan.maximumDigLine : scan.digLine + 6;
  regime().noEcho = 0;
  scan.found = false;
}

// No bottom in this ping: a miss. A regime that acquires for too long starts its record over;
// one without hits hands the search to the next regime.
void BottomTracker::missed(Scan& scan) {
  const RegimeParameters& p = parameters();
  RegimeRecord& R = regime();
  if (acquiring_ && regime_ == 0 && scan.digLine == p.minimumDigLine) scan.digLine = scan.maximumDigLine;
  if (acquiring_ && R.acquireCount++ >= kAcquirePings) {
    R.acquireCount = 0;
    R.OldSurfaceDepth = p.surfaceReset;
    R.noEcho = 1;
    scan.digLine = p.initialDigLine;
    scan.last = p.initialDepth;
    scan.miss = 0;
    scan.hit = 0;
    return;
  }
  ++scan.miss;
  if (!acquiring_ || (scan.hit != 0 && kHitsToAccept - scan.hit <= 8 - scan.miss)) return;
  R.DigLine = static_cast<std::uint8_t>(std::clamp(scan.digLine, 0, 255));
  std::int32_t next = regime_ + 1;
  if (next >= kRegimes || kRegimeTable[static_cast<std::size_t>(next)].leaveUpward >= 1000.0f) next = 0;
  if (depthRing_[0] < 80.0f && scan.ping->rangeBottom < 200.0f && next >= 2) {
    // Shallow water on a short range: the deep regime is tried only every fourth time.
    if (++deepTries_ >= 4) {
      deepTries_ = 0;
    } else {
      next = 0;
    }
  }
  moveRegime(next, false);
  scan.digLine = regime().DigLine;
  scan.last = parameters().initialDepth;
  scan.miss = 0;
  scan.hit = 0;
}

// An echo: a hit, accepted after three in a row. An accepted depth enters the depth ring (all
// of it when the bottom was just found) and may move the regime up or down.
void BottomTracker::hitEcho(Scan& scan) {
  scan.last = static_cast<float>(scan.echoBin) * scan.binSize;
  if (lost_ || acquiring_) {
    if (scan.hit == 0) scan.miss = 0;
    ++scan.miss;
    ++scan.hit;
    if (scan.hit < kHitsToAccept) scan.found = false;
  }
  if (!scan.found) return;
  scan.miss = 0;
  if (isTracking()) {
    depthRing_[static_cast<std::size_t>(depthIndex_)] = scan.last;
    depthIndex_ = (depthIndex_ + 1) % kDepthSlots;
  } else {
    regime().acquireCount = 0;
    acquiring_ = false;
    lost_ = false;
    depthRing_.fill(scan.last);
    edgeRing_.fill(scan.last);
  }
  if (regime_ > 0 && scan.last < parameters().leaveUpward) moveRegime(regime_ - 1, true);
  if (regime_ < 2 && scan.last > parameters().leaveDownward) moveRegime(regime_ + 1, true);
}

// The working values go back into the current regime's record.
void BottomTracker::storeScan(const Scan& scan) {
  RegimeRecord& R = regime();
  R.LastValidDepth = scan.last;
  R.miss = scan.miss;
  R.hit = scan.hit;
  R.DigLine = static_cast<std::uint8_t>(std::clamp(scan.digLine, 0, 255));
}

// The mean of the last 8 accepted depths.
float BottomTracker::digitalDepth() const {
  float sum = 0.0f;
  for (float depth : depthRing_) sum += depth;
  return sum * 0.125f;
}

// The top edge of the bottom echo: up from the digital depth to 4 quiet bins, the quiet level
// rising until they are found; the mean of the last 5 edges.
float BottomTracker::trackBottomEdge(const Scan& scan, float depth) {
  const std::int32_t b = std::clamp(scan.bins(depth), 0, kLastBin);
  const std::int32_t stop = std::max(b - 900, 0);
  std::int32_t quietLevel = scan.ping->noiseMean + 15;
  std::int32_t quiet = 0;
  std::int32_t end = stop;
  for (;;) {
    std::int32_t i = b;
    bool ended = false;
    for (; i > stop; --i) {
      if (scan.sample(i) < quietLevel) {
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
    if (b - 4 > stop && quietLevel <= 255) {
      quietLevel += 15;
      continue;
    }
    end = stop;
    break;
  }
  edgeRing_[static_cast<std::size_t>(edgeIndex_)] = static_cast<float>(end) * scan.binSize;
  edgeIndex_ = (edgeIndex_ + 1) % kEdgeSlots;
  float edges = 0.0f;
  for (float edge : edgeRing_) edges += edge;
  return edges * 0.2f;
}

}  // namespace r50

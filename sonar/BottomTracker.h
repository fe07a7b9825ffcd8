#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/MovingAverage.h"

namespace r50 {

// Finds the bottom echo in each processed ping and turns it into the digital depth.
//
// The tracker keeps three depth regimes (shallow, middle, deep), each with its own detection
// threshold (DigLine) and state, and moves between them as the bottom moves. Modes: acquiring
// (after a reset: search regime by regime in fixed windows), tracking (after 3 hits in a row;
// the depth is held through misses), lost (after more than 16 misses in a row while tracking;
// the search window widens until the bottom comes back, or the tracker resets).
//
// Results per ping: bottom valid, the digital depth (mean of the last 8 accepted depths), the
// surface clutter depth, and the top edge of the bottom echo (mean of the last 5). The noise and
// sensitivity update reads and writes the sensitivity state kept here (averages, gain step,
// the current regime's DigLine and NoiseCount). All depths are feet.
class BottomTracker : public HeapObject {
 public:
  static constexpr int kRegimes = 3;
  static constexpr int kDepthSlots = 8;
  static constexpr int kEdgeSlots = 5;

  // Constant parameters of one regime; depths in feet, thresholds are sample values.
  struct RegimeParameters {
    std::uint8_t initialDigLine, minimumDigLine, maximumDigLine, strongMargin;
    float initialDepth;
    float acquireTop, acquireBottom;
    float minimumSurface, maximumSurface, surfaceReset;
    float leaveUpward, leaveDownward;
  };
  static const std::array<RegimeParameters, kRegimes> kRegimeTable;

  // The state of one regime (the names are those the diagnostics page prints).
  struct RegimeRecord {
    float LastValidDepth = 0.0f;
    float OldSurfaceDepth = 0.0f;
    std::uint8_t DigLine = 0;
    std::uint8_t noEcho = 1;
    std::int32_t miss = 0;
    std::int32_t hit = 0;
    std::int32_t lastChange = 0;
    std::int32_t NoiseCount = 0;
    std::int32_t acquireCount = 0;
    MovingAverage maxNoiseAverage{10, 100.0f};
    MovingAverage maxNoiseHistory{10, 100.0f};

    // Copies every field, both averages included.
    void copyFrom(const RegimeRecord& other);
  };

  struct Result {
    bool valid = false;
    float digitalDepth = 0.0f;
    float surfaceDepth = 0.0f;
    float bottomEdge = 0.0f;
  };

  // All averages made, rings zero, NoiseCount 0, then reset().
  BottomTracker();

  // Back to acquiring in the shallow regime with every regime's initial values.
  void reset(int channel = 0);
  // Tracking has lost the bottom: widen the search from the last depth.
  void enterLost();

  // One ping as the tracker looks at it.
  struct Ping {
    // kRawPingSamples samples from rangeTop, depthPerRawSample feet apart.
    const std::uint8_t* raw = nullptr;
    float depthPerRawSample = 0.0f;
    float rangeTop = 0.0f;
    float rangeBottom = 0.0f;
    int channel = 0;
    // The same ping re-sampled onto kDepthBins bins of binSize feet from depth 0
    // (binSize = DigitalLL x 0.0005; any positive size works).
    const std::uint8_t* depthColumn = nullptr;
    float binSize = 0.0f;
    // The mean receiver noise (NoiseAverage) and MaxNoiseValue.
    std::int32_t noiseMean = 0;
    std::uint8_t maxNoiseValue = 0;
  };

  // Looks for the bottom in one ping.
  Result track(const Ping& ping);

  // Mode and regime.
  bool isAcquiring() const { return acquiring_; }
  bool isLost() const { return lost_; }
  bool isTracking() const { return !acquiring_ && !lost_; }
  int regimeIndex() const { return regime_; }
  RegimeRecord& regime() { return regimes_[static_cast<std::size_t>(regime_)]; }
  const RegimeRecord& regime() const { return regimes_[static_cast<std::size_t>(regime_)]; }
  const RegimeRecord& regime(int index) const { return regimes_[static_cast<std::size_t>(index)]; }
  const RegimeParameters& parameters() const { return kRegimeTable[static_cast<std::size_t>(regime_)]; }

  // The search window of the last ping, feet (diagnostics).
  float windowTop() const { return windowTop_; }
  float windowBottom() const { return windowBottom_; }
  const std::array<float, kDepthSlots>& depthRing() const { return depthRing_; }

  // Sensitivity state updated by the per-tick noise update.
  MovingAverage& rsAverage() { return rsAverage_; }
  MovingAverage& autoSensitivityAverage() { return autoSensitivityAverage_; }
  MovingAverage& brightAverage() { return brightAverage_; }
  MovingAverage& noiseRejectAverage() { return noiseRejectAverage_; }
  std::int32_t& gainStep() { return gainStep_; }
  std::int32_t& currentNoiseCount() { return currentNoiseCount_; }

 private:
  // The working values of one ping's search: taken from the current regime's record when the
  // search starts (and again when the search resets the tracker), stored back at its end.
  struct Scan {
    const Ping* ping = nullptr;
    float binSize = 1.0f;
    // The regime's threshold (DigLine) and its ceiling, misses and hits in a row, last depth.
    std::int32_t digLine = 0;
    std::int32_t maximumDigLine = 0;
    std::int32_t miss = 0;
    std::int32_t hit = 0;
    float last = 0.0f;
    // The bin where the bottom is expected, and the noise level no echo counts under.
    std::int32_t expectedBin = 0;
    std::int32_t noiseLevel = 0;
    // An echo above strongLine is strong; quietBins of quiet water end the surface clutter.
    std::int32_t strongLine = 0;
    std::int32_t quietBins = 0;
    float surfaceDepth = 0.0f;
    std::int32_t surfaceBin = 0;
    // The search window, bins windowTop..windowBottom - 1.
    std::int32_t windowTop = 0;
    std::int32_t windowBottom = 0;
    bool found = false;
    bool strong = false;
    std::int32_t echoBin = 0;

    std::int32_t bins(float depth) const;
    std::int32_t sample(std::int32_t bin) const { return ping->depthColumn[bin]; }
  };

  // The steps of track(), in their order.
  Scan beginScan(const Ping& ping);
  void reloadScan(Scan& scan);
  void searchPing(Scan& scan);
  void setSearchLines(Scan& scan);
  void measureSurface(Scan& scan);
  void placeWindow(Scan& scan);
  void scanWindow(Scan& scan);
  void rejectClutterEcho(Scan& scan);
  void lookAboveWindow(Scan& scan);
  void followEcho(Scan& scan);
  void raiseToEchoesBelow(Scan& scan);
  void rejectIfStrongBelow(Scan& scan);
  void raiseAboveNoise(Scan& scan);
  void missed(Scan& scan);
  void hitEcho(Scan& scan);
  void storeScan(const Scan& scan);
  float digitalDepth() const;
  float trackBottomEdge(const Scan& scan, float digitalDepth);

  // Moves to regime `index`, carrying the current regime's record over when `copy` is set.
  void moveRegime(int index, bool copy);

  std::array<float, kDepthSlots> depthRing_{};
  std::array<float, kEdgeSlots> edgeRing_{};
  std::int32_t depthIndex_ = 0;
  std::int32_t edgeIndex_ = 0;
  bool lost_ = false;
  bool acquiring_ = true;
  MovingAverage rsAverage_{20, 100.0f};
  MovingAverage autoSensitivityAverage_{20, 100.0f};
  MovingAverage brightAverage_{160, 100.0f};
  std::int32_t gainStep_ = 0;
  float windowTop_ = 0.0f;
  float windowBottom_ = 0.0f;
  std::array<RegimeRecord, kRegimes> regimes_;
  std::int32_t regime_ = 0;
  std::int32_t deepTries_ = 0;
  std::int32_t currentNoiseCount_ = 0;
  MovingAverage noiseRejectAverage_{10, 100.0f};
};

}  // namespace r50

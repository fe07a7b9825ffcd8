#include "sonar/SignalConditioner.h"

#include <algorithm>
#include <cstring>

#include "kernel/KernelLock.h"

namespace r50 {

namespace {

constexpr std::int32_t kLow = kSensitivityLow;
constexpr std::int32_t kHigh = kSensitivityHigh;
// The span of sensitivity the per-tick update spreads over ChartLine (high - low + 1), and the
// one the demo and adjust operations use (high - low).
constexpr std::int32_t kSpan = kHigh - kLow + 1;
constexpr std::int32_t kDemoSpan = kHigh - kLow;
// The mean bright-sample count the gain step aims for.
constexpr std::int32_t kBrightTarget = 853;
// Depth of the noise window's ping minimum filter by NoiseDisc (row 0: the only range class).
constexpr std::int32_t kNoiseFilterDepth[6] = {0, 1, 2, 2, 3, 3};

std::uint8_t toByte(std::int32_t value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

SignalConditioner::SignalConditioner() = default;

void SignalConditioner::setDebug(bool freezeChartDisc, bool overrideChartDisc, std::int32_t overrideValue) {
  freezeChartDisc_ = freezeChartDisc;
  overrideChartDisc_ = overrideChartDisc;
  chartDiscOverride_ = overrideValue;
}

void SignalConditioner::setSavedSensitivity(std::uint16_t percent, std::int16_t bias) {
  savedPercent_ = percent;
  SB_ = bias;
}

void SignalConditioner::applyColumnOptions() {
  palette_.setTintmark(options_.tintmark);
  palette_.build(paletteNumber_);
  pingHistory_.requestRestart();
  pingHistory_.setSurfaceClarityLevel(fishDepths_ ? 3 : static_cast<int>(std::min<std::uint32_t>(options_.surfaceClarity, 3)));
}

void SignalConditioner::restartHistories() {
  pingHistory_.requestRestart();
}

void SignalConditioner::noiseUpdate(std::uint8_t* noiseWindow, BottomTracker& tracker, bool sonarOn, bool demo) {
  if (demo) std::memset(noiseWindow, 0, kNoiseWindowSamples + 1);
  if (sonarOn) measureNoise(noiseWindow, tracker);
  // Whether or not the sonar is on, the saved figures follow the sensitivity in use and the
  // debug override has the last word on ChartDisc.
  if (options_.autoSensitivity != 0) {
    savedPercent_ = static_cast<std::uint16_t>(std::max<std::int32_t>(state_.sensitivityPercent, 0));
  } else {
    SB_ = static_cast<std::int16_t>(state_.sensitivityPercent - state_.RS);
  }
  if (overrideChartDisc_) state_.ChartDisc = chartDiscOverride_;
}

void SignalConditioner::measureNoise(std::uint8_t* noiseWindow, BottomTracker& tracker) {
  BottomTracker::RegimeRecord& R = tracker.regime();
  const std::uint32_t level = options_.noiseRejection;

  noiseHistory_.pingMinimum(noiseWindow, kNoiseWindowSamples,
                            kNoiseFilterDepth[std::clamp(state_.NoiseDisc, 0, 5)]);

  // The working threshold follows ChartLine, moved by the noise rejection level.
  std::int32_t v = state_.ChartLine;
  if (level == 1) v += 9;
  if (level == 2) v += 3;
  if (level == 3) v -= 3;
  v = std::clamp(v, kLow, 255);
  const std::int32_t u = R.DigLine > 15 ? R.DigLine - 15 : 0;

  std::int32_t maxNoise = 0;
  std::int32_t countU = 0;
  std::int32_t current = 0;
  std::int32_t sum = 0;
  for (int i = 2; i < kNoiseWindowSamples; ++i) {
    const std::int32_t sample = noiseWindow[i];
    maxNoise = std::max(maxNoise, sample);
    if (sample > u) ++countU;
    if (sample > v) ++current;
    sum += sample;
  }
  noiseMean_.push(sum / (kNoiseWindowSamples - 2));
  R.maxNoiseHistory.push(maxNoise);
  // Rising noise is taken at once, falling noise slowly.
  if (maxNoise > R.maxNoiseAverage.mean()) {
    R.maxNoiseAverage.reset(maxNoise);
  } else {
    R.maxNoiseAverage.push(maxNoise);
    maxNoise = R.maxNoiseAverage.mean();
  }
  maxNoiseValue_ = toByte(maxNoise);

  current = std::min(current, 10);
  if (R.NoiseCount > 190) current /= 2;
  tracker.currentNoiseCount() = current;
  std::int32_t noiseCount = R.NoiseCount - 1 + current;
  if (level == 0) {
    noiseCount = 0;
    tracker.noiseRejectAverage().reset(0);
  }
  R.NoiseCount = std::clamp(noiseCount, 0, 381);

  const std::int32_t n = R.NoiseCount;
  state_.NoiseDisc = n > 320 ? 5 : n > 288 ? 4 : n > 219 ? 3 : n > 146 ? 2 : n > 1 ? 1 : 0;

  if (!freezeChartDisc_) {
    std::int32_t disc = 0;
    if (level == 1) disc = state_.NoiseDisc;
    if (level == 2) disc = state_.NoiseDisc + 1;
    if (level == 3) disc = state_.NoiseDisc + 2;
    state_.ChartDisc = std::min(disc, 5);
  }
  if (automaticFeatures_) {
    const std::int32_t floor = countU > 25 ? 5 : countU > 20 ? 4 : countU > 15 ? 3 : countU > 10 ? 2 : countU > 5 ? 1 : 0;
    state_.ChartDisc = std::max(state_.ChartDisc, floor);
  }

  const std::int32_t digLinePercent = std::max((kLow - R.DigLine) * 100 / kSpan + 100, 0);
  std::int32_t a = (R.maxNoiseHistory.mean() + noiseMean_.mean()) / 2;

  // The gain step steers the bright-sample count (samples at or above POS) towards its target.
  MovingAverage& brightAverage = tracker.brightAverage();
  brightAverage.push(state_.brightCount);
  const std::int32_t q = brightAverage.mean() * 10 / kBrightTarget;
  std::int32_t pos = -SB_ / 2;
  std::int32_t& gain = tracker.gainStep();
  if (q <= 10 && state_.brightCount < kBrightTarget) {
    --gain;
  } else if (q >= 10 && state_.brightCount > kBrightTarget) {
    ++gain;
  }
  if (state_.brightCount >= kRawPingSamples - 1 && gain % 5 == 4) gain += 4;
  if (state_.brightCount <= 256 && gain % 5 == 1) gain -= 5;
  gain = std::clamp(gain, 0, kHigh * 5);
  if (gain / 5 > a) {
    a = gain / 5;
    if (gain % 5 < 2) --pos;
    if (gain % 5 > 2) ++pos;
  }

  MovingAverage& autoAverage = tracker.autoSensitivityAverage();
  autoAverage.push(tracker.isTracking() ? digLinePercent : 0);
  state_.autoSensitivityPercent = static_cast<std::int16_t>(autoAverage.mean());

  MovingAverage& rsAverage = tracker.rsAverage();
  rsAverage.push((kLow - a) * 100 / kSpan + 100);
  const std::int32_t rs = std::max(rsAverage.mean(), 0);
  state_.RS = static_cast<std::uint16_t>(rs);

  pos = std::clamp(pos + rs + SB_, 0, 100);
  state_.POS = static_cast<std::int16_t>((100 - pos) * kSpan / 100 + kLow);

  std::int32_t sensitivity;
  if (options_.autoSensitivity != 0) {
    sensitivity = std::max<std::int32_t>(std::min(rs + SB_, 100), state_.autoSensitivityPercent);
  } else {
    sensitivity = savedPercent_;
  }
  state_.sensitivityPercent = static_cast<std::int16_t>(sensitivity);
  state_.ChartLine = toByte((100 - sensitivity) * kSpan / 100 + kLow);

  if (level != 0 && automaticFeatures_ && !freezeChartDisc_) {
    const std::int32_t x = R.NoiseCount > 100 ? (R.NoiseCount - 100) / 2 : 0;
    MovingAverage& reject = tracker.noiseRejectAverage();
    reject.push(x);
    std::int32_t y = reject.mean();
    if (tracker.isTracking()) y = std::min<std::int32_t>(y, R.DigLine);
    if (state_.ChartLine < y) state_.ChartLine = toByte(y);
  }
}

void SignalConditioner::demoSensitivity(const BottomTracker& tracker) {
  // Like the per-tick figure it is never below 0: a threshold above 200 would otherwise make it
  // negative and let the user's sensitivity go below 0.
  state_.autoSensitivityPercent =
      static_cast<std::int16_t>(std::max((kLow - tracker.regime().DigLine) * 100 / kDemoSpan + 100, 0));
  state_.ChartLine = toByte(kLow + (100 - state_.sensitivityPercent) * kDemoSpan / 100);
}

bool SignalConditioner::adjustSensitivity(std::int32_t delta) {
  // The tick's noise update rewrites the same figures inside its interrupt bracket: this
  // read-modify-write is done whole before it or after it, so neither loses the other's write.
  KernelLock::Guard kernel(kernelLock());
  const std::int32_t rs = state_.RS;
  const std::int32_t autoPercent = state_.autoSensitivityPercent;
  const bool automatic = options_.autoSensitivity != 0;
  if (automatic) {
    if (delta > 0 && rs + SB_ < autoPercent) SB_ = static_cast<std::int16_t>(autoPercent - rs);
    if (delta < 0 && rs + SB_ > 100) SB_ = static_cast<std::int16_t>(100 - rs);
  }
  bool clamped = false;
  std::int32_t s = savedPercent_ + delta;
  const std::int32_t floor = automatic ? autoPercent : 0;
  if (s < floor) {
    delta += floor - s;
    s = floor;
    clamped = true;
  }
  if (s > 100) {
    delta -= s - 100;
    s = 100;
    clamped = true;
  }
  savedPercent_ = static_cast<std::uint16_t>(std::max(s, 0));
  SB_ = static_cast<std::int16_t>(SB_ + delta);
  state_.sensitivityPercent = static_cast<std::int16_t>(s);
  state_.ChartLine = toByte((100 - s) * kDemoSpan / 100 + kLow);
  return clamped;
}

void SignalConditioner::updateHistory(std::uint8_t* rawPing) {
  pingHistory_.pingMinimum(rawPing, kRawPingSamples, state_.CCor);
}

void SignalConditioner::surfaceClarity(std::uint8_t* rawPing, int surfaceRow) {
  pingHistory_.surfaceClarity(rawPing, surfaceRow);
}

void SignalConditioner::colourPing(std::uint8_t* ping, int firstRow, int count, int surfaceRow, int bottomRow,
                                   bool blankWater, int columnLength, bool scaleBandWidths) {
  state_.brightCount = palette_.colour(ping, firstRow, count, surfaceRow, bottomRow, blankWater, state_.ChartLine,
                                       state_.POS, columnLength, scaleBandWidths);
}

}  // namespace r50

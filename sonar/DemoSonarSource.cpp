/*
 * Generates the demo picture one column at a time. buildProfile() precomputes the bottom depth of
 * all 585 columns. nextPing() steps the column, and paintColumn() layers surface clutter,
 * thermocline, structures, fish arches and the bottom into the 960-sample work column.
 * mapToRawPing() then resamples the in-range part of that column onto the caller's raw ping. The
 * enabled, generating, active and forced flags, set by start() and applySetting(), decide whether
 * pings are produced. Every speckle value comes from the injected generator, so the picture
 * depends on the order of calls.
 */
#include "sonar/DemoSonarSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/Numeric.h"
#include "foundation/Trigonometry.h"
#include "sonar/ColumnResampler.h"

namespace r50 {

namespace {

// About 0.0667 feet per work sample: 225 samples is 15 feet.
constexpr float kFeetPerSample = 64.0f * 0.0010416667f;  // 64 feet over 960 samples

std::int32_t truncate(double value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

// Each row is {before, after, centre, thickness, strength, depthTerm}; at its centre column an
// arch starts at sample depthTerm.
const std::array<DemoSonarSource::FishArch, DemoSonarSource::kFishArches> DemoSonarSource::kFishArchTable = {{
    {8, 7, 560, 60, 150, 215},   {8, 8, 550, 50, 135, 225},    {10, 8, 547, 65, 155, 250},
    {14, 10, 540, 40, 145, 260}, {30, 25, 200, 20, 180, 605},  {25, 15, 300, 17, 150, 600},
    {30, 20, 320, 25, 150, 610}, {33, 20, 180, 20, 90, 730},   {28, 24, 220, 15, 70, 780},
    {40, 25, 210, 20, 120, 720}, {8, 6, 350, 10, 150, 180},    {9, 8, 380, 20, 160, 100},
    {7, 7, 390, 18, 130, 150},   {10, 9, 80, 20, 110, 190},    {8, 8, 100, 20, 80, 150},
    {8, 7, 90, 25, 70, 240},     {13, 12, 110, 25, 140, 280},  {12, 10, 70, 25, 150, 220},
    {6, 5, 382, 20, 110, 183},   {15, 14, 370, 40, 150, 500},  {20, 14, 360, 30, 120, 520},
    {25, 18, 358, 35, 130, 540}, {22, 15, 368, 28, 110, 550},
}};

DemoSonarSource::DemoSonarSource(Random& random) : random_(random) {}

void DemoSonarSource::start(bool on, std::int32_t /*parameter*/) {
  if (!on) {
    enabled_ = false;
    return;
  }
  enabled_ = true;
  generating_ = true;
  status_[0] = status_[1] = 0;
  buildProfile();
}

void DemoSonarSource::restart() {
  status_[0] = status_[1] = 0;
  if (generating_) buildProfile();
}

void DemoSonarSource::applySetting(bool on, std::int32_t parameter) {
  if (!on && forced_) return;
  // A parameter of -1 always restarts the source, even when nothing changed.
  if (on != active_ || parameter != storedParameter_ || parameter == -1) {
    storedParameter_ = parameter;
    active_ = on;
    start(on, parameter);
  }
  forced_ = false;
  // On a fresh source, applySetting(false, 3) runs start(false, 3) and then comes back on here
  // with forced_ set. A second off request then returns at once, while applySetting(true, 5)
  // clears forced_ again.
  if (!active_) {
    // An emulated unit never has a transducer: demo mode comes straight back on, once.
    active_ = true;
    start(true, -1);
    storedParameter_ = -1;
    forced_ = true;
  }
}

std::int32_t DemoSonarSource::profileValue(std::int32_t i) {
  double value;
  // The first piece rises from 225 samples (15 ft) at column 0 to about 825 (55 ft) at column 199,
  // and the next piece also starts near 825.
  if (i < 200) {
    value = 525.0 - 300.0 * std::sin(i * 0.015625 + 1.57);
  } else if (i < 250) {
    value = 815.0 + 10.0 * std::sin(i * 0.0625 + 1.57);
  } else if (i < 300) {
    value = 790.0 - 15.0 * std::sin(i * 0.0625 + 1.57);
  } else if (i < 355) {
    value = 676.0 + 100.0 * std::sin(i * 0.0625 + 1.57);
  } else if (i < 410) {
    value = 554.0 + 25.0 * std::sin(i * 0.0625 + 4.3);
  } else if (i < 450) {
    value = 533.0 + 4.0 * std::sin(i * 0.0625 + 4.3);
  } else {
    value = 381.0 + 156.0 * std::sin(i * 0.023809524 + 3.3);
  }
  // Every piece stays positive, so adding 0.5 before truncating rounds to nearest.
  return truncate(value + 0.5);
}

void DemoSonarSource::buildProfile() {
  for (std::int32_t i = 0; i < kColumns; ++i) profile_[static_cast<std::size_t>(i)] = profileValue(i);
}

std::int32_t DemoSonarSource::profileSamples(std::int32_t column) const {
  if (column < 0 || column >= kColumns) return 0;
  return profile_[static_cast<std::size_t>(column)];
}

float DemoSonarSource::profileDepth(std::int32_t column) const {
  return static_cast<float>(profileSamples(column)) * kFeetPerSample;
}

float DemoSonarSource::temperatureOf(std::int32_t column) {
  // Integer division makes each pair of columns, such as 180 and 181, report the same temperature.
  return 10.0f + static_cast<float>(sinDeg(column / 2)) * 1.5258789e-06f;
}

bool DemoSonarSource::nextPing(DemoPing& ping) {
  if (!generating_) return false;
  // The first ping after construction paints column 1.
  if (++column_ >= kColumns) column_ = 0;
  paintColumn(column_);
  ping.column = column_;
  ping.depth = profileDepth(column_);
  ping.temperature = temperatureOf(column_);
  return true;
}

void DemoSonarSource::paintStructure(std::int32_t top, std::int32_t end, std::int32_t energy, bool fineSpeckle) {
  const std::int32_t span = end - top;
  if (span <= 0) return;
  const std::int32_t step = energy / span;
  for (std::int32_t s = std::max(top, 0); s <= end && s < kSamples; ++s) {
    // Fine speckle subtracts 0..2047; coarse speckle subtracts up to energy / 2 + 2047.
    const std::uint32_t noise =
        fineSpeckle ? (rand() & 2047u) : rand() % static_cast<std::uint32_t>(std::max(energy / 2 + 2048, 1));
    const std::int32_t v = std::max<std::int32_t>(0, energy - static_cast<std::int32_t>(noise));
    energy -= step;
    // Energy carries 6 fraction bits, so 9600 gives at most 150.
    work_[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(std::min(v / 64, 255));
    if (energy < 64) energy = 64;
  }
}

void DemoSonarSource::paintFishArch(const FishArch& arch, std::int32_t c) {
  const std::int32_t centre = arch.centre;
  std::int32_t k;
  std::int32_t width;
  // k rises toward the centre on the before side and falls from after to 1 on the after side, so
  // strength peaks at the centre column.
  if (centre - arch.before < c && c < centre) {
    k = arch.before - centre + c;
    width = arch.before;
  } else if (centre - 1 < c && c < centre + arch.after) {
    k = centre + arch.after - c;
    width = arch.after;
  } else {
    return;
  }
  const float g = 20.0f - static_cast<float>(arch.depthTerm) * 0.015384615f;
  const float offset = static_cast<float>(centre - c);
  const float f = static_cast<float>(arch.depthTerm);
  const float thick = static_cast<float>(arch.thickness + arch.depthTerm);
  // For the first table entry at its centre column, g is about 16.7, r1 = 215 and r2 = 275. Away
  // from the centre r1 grows 1.1 times faster than r2, bending the arch until it vanishes.
  const std::int32_t r1 = truncate(std::sqrt((g * 1.1f * offset) * (g * 1.1f * offset) + f * f));
  const std::int32_t r2 = truncate(std::sqrt(thick * thick + (offset * g) * (offset * g)));
  // Strength times k / width in 15-bit fixed point; a >> 15 recovers strength x k / width.
  std::int32_t a = arch.strength * ((k * 32768) / width);
  if (r1 >= r2 || a <= 0) return;
  // A fade of 0, when a is smaller than the span, writes one sample and stops.
  const std::int32_t fade = a / (r2 - r1);
  for (std::int32_t s = r1; a > 0 && s < kSamples; ++s) {
    work_[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(std::min(a >> 15, 255));
    a -= fade;
    if (fade <= 0) break;
  }
}

void DemoSonarSource::paintBottom(std::int32_t c) {
  std::int32_t d = profile_[static_cast<std::size_t>(c)];
  // Deeper bottoms echo weaker: depth 225 starts at (32640 - 3600) >> 7 = 226 before jitter.
  std::int32_t energy = 32640 - 16 * d;
  // A quarter of the distance to the column end plus one: 184 at depth 225 without jitter, so
  // about 158 samples before the slowdowns below.
  std::int32_t step = ((960 - static_cast<std::int32_t>(rand() % 30u) - d) >> 2) + 1;
  if (step < 1) step = 1;
  bool halved = false;
  bool quartered = false;
  // Stops at sample 958, inside the 960-sample column.
  while (energy > 0 && 2 * d + 1 <= 1918) {
    const std::int32_t v =
        std::clamp(static_cast<std::int32_t>(rand() % 30u) - 15 + (energy >> 7), 0, 255);
    std::uint8_t& sample = work_[static_cast<std::size_t>(d)];
    // Taking the maximum keeps stronger fish or structure values already painted there.
    sample = std::max(sample, static_cast<std::uint8_t>(v));
    // Each primary sample sets two second-echo samples, doubling depth and length; these overwrite
    // earlier content.
    if (2 * d < 959) {
      // The second echo: the sound's second trip to the bottom, at twice the depth.
      const std::int32_t w = std::max<std::int32_t>(0, v / 2 - static_cast<std::int32_t>(rand() % 30u));
      work_[static_cast<std::size_t>(2 * d)] = static_cast<std::uint8_t>(w);
      work_[static_cast<std::size_t>(2 * d + 1)] = static_cast<std::uint8_t>(w);
    }
    energy -= step;
    d += 1;
    // The decay slows once below 70 and once below 20, giving the bottom a lingering tail.
    if (v < 70 && !halved) {
      halved = true;
      step = std::max(step / 2, 1);
    }
    if (v < 20 && !quartered) {
      quartered = true;
      step = std::max(step / 4, 1);
    }
  }
}

void DemoSonarSource::paintColumn(std::int32_t c) {
  // An out-of-range column stays all zero.
  work_.fill(0);
  if (c < 0 || c >= kColumns) return;
  // Surface clutter.
  for (std::int32_t s = 0; s <= 126; ++s) {
    const std::int32_t v = (253 - 2 * s) - static_cast<std::int32_t>(rand() % 120u);
    work_[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(std::max(v, 0));
  }
  // Thermocline band, strongest at its middle (sample 625).
  if (100 < c && c < 400) {
    for (std::int32_t s = 550; s <= 700; ++s) {
      const std::int32_t k = 75 - (s - 550);
      // Peaks at up to 76 at sample 625 and drops by 1 per sample either side.
      const std::int32_t v = 76 - static_cast<std::int32_t>(rand() % 70u) - std::abs(k);
      work_[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(std::max(v, 0));
    }
  }
  // Structure A.
  if (245 < c && c < 313) {
    std::int32_t top;
    if (c < 265) {
      top = truncate(330.0 - 120.0 * std::sin(c * 0.125));
    } else if (c < 275) {
      top = truncate(200.0 + 10.0 * std::sin(c * 0.125));
    } else {
      top = truncate(323.0 + 120.0 * std::sin(c * 0.0625));
    }
    // Energy peaks at column 279 (9600), falling 256 per column away from it.
    if (top < 410) paintStructure(top, 410, 9600 - 256 * std::abs(279 - c), false);
  }
  // Structure B.
  if (345 < c && c < 380) {
    const std::int32_t top = truncate(260.0 - 120.0 * std::sin(c * 0.125));
    const std::int32_t end = 673 - c;
    if (top < end) paintStructure(top, end, 9600 - 576 * std::abs(364 - c), false);
  }
  // Fish arches.
  for (const FishArch& arch : kFishArchTable) paintFishArch(arch, c);
  // Structure C.
  if (370 < c && c < 433) {
    const std::int32_t top = truncate(520.0 - 120.0 * std::sin(c * 0.0625 + 1.5));
    // Painted after the fish arches, so it overwrites them where they overlap.
    if (top < 600) paintStructure(top, 600, 14080 - 192 * std::abs(395 - c), true);
  }
  // The bottom and its second echo.
  paintBottom(c);
}

void DemoSonarSource::mapToRawPing(float rangeTop, float rangeBottom, std::uint8_t* rawPing) const {
  const int last = kRawPingSamples - 1;
  // The range spread over 1280 raw samples.
  const float depthPerRaw = (rangeBottom - rangeTop) * 0.00078125f;
  // The negated comparison also rejects a NaN span.
  if (kSourceBottom <= rangeTop || kSourceTop > rangeBottom || !(depthPerRaw > 0.0f)) {
    std::memset(rawPing, 0, kRawPingSamples);
    return;
  }
  const float sourceStep = (kSourceBottom - kSourceTop) / static_cast<float>(kSamples);
  std::int32_t firstSource = 0;
  std::int32_t firstRaw = 0;
  if (kSourceTop < rangeTop) {
    firstSource = roundNearest((rangeTop - kSourceTop) / sourceStep);
  } else {
    firstRaw = roundNearest((kSourceTop - rangeTop) / depthPerRaw);
  }
  std::int32_t lastSource = kSamples - 1;
  std::int32_t lastRaw = last;
  if (kSourceBottom <= rangeBottom) {
    // Range 0..128 feet gives 0.1 feet per raw sample, so the 64-foot source fills raw 0..639
    // (1279 - 640) and the rest is cleared.
    lastRaw = last - roundNearest((rangeBottom - kSourceBottom) / depthPerRaw);
  } else {
    lastSource = kSamples - 1 - roundNearest((kSourceBottom - rangeBottom) / sourceStep);
  }
  firstSource = std::clamp(firstSource, 0, kSamples - 1);
  lastSource = std::clamp(lastSource, 0, kSamples - 1);
  firstRaw = std::clamp(firstRaw, 0, kRawPingSamples);
  lastRaw = std::clamp(lastRaw, -1, last);
  std::memset(rawPing, 0, static_cast<std::size_t>(firstRaw));
  if (lastRaw >= firstRaw && lastSource >= firstSource) {
    resampleColumn(work_.data() + firstSource, lastSource - firstSource + 1, rawPing + firstRaw,
                   lastRaw - firstRaw + 1);
  }
  // Starting at firstRaw when nothing was copied leaves no gap between the two clears.
  const std::int32_t clearFrom = std::max(lastRaw + 1, firstRaw);
  std::memset(rawPing + clearFrom, 0, static_cast<std::size_t>(kRawPingSamples - clearFrom));
}

}  // namespace r50

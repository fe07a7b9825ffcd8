#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/Random.h"
#include "sonar/SonarBuffers.h"

namespace r50 {

// The synthetic sonar of demo mode. Without a transducer the unit paints one column per ping
// request: a rolling bottom with its second (double-depth) echo, surface clutter, a thermocline
// band, three mid-water structures and 23 fish arches, all with random speckle drawn from the
// system's one random generator. The picture loops over 585 columns; its work column spans 0..64
// feet in 960 samples. It also supplies the demo depth and water temperature.
//
// Plain computation: the sonar engine owns the object, calls it under its lock, and posts the
// messages itself. The engine's generatePing(channel) is:
//   DemoPing ping;
//   if (!source.nextPing(ping)) -> false (not generating; the engine sets its ready flag again)
//   source.mapToRawPing(rangeTop, rangeBottom, rawPing);
//   post SourceDepth {ping.depth, 1, 0}, SourceTriple {ping.temperature, 1, 0.0, 0, 0.0, 0},
//   PingReady, each with a timeout of 12000; -> whether the PingReady post succeeded.
class DemoSonarSource : public HeapObject {
 public:
  static constexpr int kColumns = 585;
  static constexpr int kSamples = 960;
  static constexpr float kSourceTop = 0.0f;
  static constexpr float kSourceBottom = 64.0f;
  static constexpr int kFishArches = 23;

  // What one generated ping reports besides its samples.
  struct DemoPing {
    std::int32_t column = 0;   // the column painted, 0..584
    float depth = 0.0f;        // bottom depth of the column in feet (valid)
    float temperature = 0.0f;  // water temperature in degrees Celsius (valid)
  };

  // One fish arch of the picture: columns before (L) and after (R) the centre column (C), thickness
  // term (D), strength (A) and depth term (F).
  struct FishArch {
    std::int16_t before, after, centre, thickness, strength, depthTerm;
  };
  static const std::array<FishArch, kFishArches> kFishArchTable;

  // Draws its speckle from `random`; the unit's source uses the shared generator.
  explicit DemoSonarSource(Random& random = sharedRandom());

  // on != 0: enabled and generating, status cleared, bottom profile built. on == 0: clears enabled
  // only (a started source keeps generating). The parameter is carried, not used.
  void start(bool on, std::int32_t parameter);
  // Clears the status and, when generating, rebuilds the bottom profile.
  void restart();

  // Applies the demo-mode setting (settings record 8: on, parameter) with the emulator's rule: the
  // unit never sees a transducer, so switching demo mode off restarts it once (the forced flag),
  // and later attempts to switch it off are ignored. Afterwards isActive() is always true.
  void applySetting(bool on, std::int32_t parameter);
  // The engine's demo-active flag: whether demo mode feeds the pings.
  bool isActive() const { return active_; }
  // Engine start marks the demo source inactive until the setting is applied.
  void markInactive() { active_ = false; }
  std::int32_t storedParameter() const { return storedParameter_; }

  bool isEnabled() const { return enabled_; }
  bool isGenerating() const { return generating_; }

  // Advances the column index (wrapping from 584 to 0), paints that column into the work column
  // and reports its depth and temperature. False, with nothing painted, when not generating.
  bool nextPing(DemoPing& ping);
  // Paints column `column` (0..584) into the work column; draws from the random generator.
  void paintColumn(std::int32_t column);
  // Copies the work column into a raw ping of kRawPingSamples covering rangeTop..rangeBottom
  // feet: the part of the 0..64 feet work column inside the range is re-sampled (peak-preserving)
  // onto the matching raw samples, the rest of the raw ping is cleared. A range outside the work
  // column, or an empty or inverted range, gives an all-clear ping.
  void mapToRawPing(float rangeTop, float rangeBottom, std::uint8_t* rawPing) const;

  const std::uint8_t* workColumn() const { return work_.data(); }
  std::int32_t columnIndex() const { return column_; }
  // Bottom depth of a column in work-column samples, and in feet (samples x 64 / 960).
  std::int32_t profileSamples(std::int32_t column) const;
  float profileDepth(std::int32_t column) const;
  // The water temperature reported with a column: 10.0 + 0.1 x sin(column / 2 degrees).
  static float temperatureOf(std::int32_t column);
  // The bottom depth of a column in samples as the picture defines it (what the profile holds).
  static std::int32_t profileValue(std::int32_t column);

 private:
  void buildProfile();
  std::uint32_t rand() { return random_.next(); }
  // A structure's speckled vertical run from `top` to `end` inclusive with falling energy.
  void paintStructure(std::int32_t top, std::int32_t end, std::int32_t energy, bool fineSpeckle);
  void paintFishArch(const FishArch& arch, std::int32_t column);
  void paintBottom(std::int32_t column);

  Random& random_;
  bool enabled_ = false;
  std::uint8_t status_[2] = {0, 0};
  bool generating_ = false;
  bool active_ = false;
  bool forced_ = false;
  std::int32_t storedParameter_ = -1;
  std::int32_t column_ = 0;
  std::array<std::int32_t, kColumns> profile_{};
  std::array<std::uint8_t, kSamples> work_{};
};

}  // namespace r50

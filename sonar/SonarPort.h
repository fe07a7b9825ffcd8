#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "sonar/ChartView.h"
#include "sonar/SonarSettings.h"

namespace r50 {

class Canvas;

// The engine's live signal state of the newest ping, under the names the engine's processing
// uses, as a technician reads it over the chart: the signal state, the current bottom regime's
// state and the noise measurement, read together.
struct SonarParameters {
  std::int32_t BLen = 0;
  std::int32_t RcvInt = 0;
  std::int32_t CCor = 0;
  std::int32_t ChartDisc = 0;
  std::int32_t NoiseDisc = 0;
  std::int32_t ChartLine = 0;
  std::int32_t DigLine = 0;
  std::int32_t NoiseCount = 0;
  std::int32_t CurrentNoiseCount = 0;
  std::int32_t NoiseAverage = 0;
  std::int32_t RS = 0;
  // The sensitivity bias.
  std::int32_t SB = 0;
  std::int32_t POS = 0;
  // The count of bright samples.
  std::int32_t TV = 0;
  // Feet.
  float DigitalLL = 0.0f;
  float LastValidDepth = 0.0f;
  float OldSurfaceDepth = 0.0f;
  std::int32_t MaxNoiseValue = 0;
  std::int32_t NoiseWindowLength = 0;
};

// The sonar engine as a screen uses it: its settings, its signal state, and the chart views it
// paints every ping into. The engine is the unit's one implementation; a screen test hands the
// page a fake.
class SonarPort {
 public:
  virtual ~SonarPort() = default;
  virtual SonarOptions getSonarOptions() = 0;
  virtual void setSonarOptions(const SonarOptions& options) = 0;
  virtual RangeRecord getRange() = 0;
  virtual void setRange(const RangeRecord& range) = 0;
  virtual SimulatorRecord getSimulator() = 0;
  virtual DebugOptions getDebugOptions() = 0;
  virtual SonarParameters parameters() = 0;

  // A chart view; null when none can be made (see SonarEngine::createView).
  virtual SharedHandle<ChartView> createView(std::int16_t visibleWidth, std::int16_t visibleHeight,
                                             std::int16_t zoomStep, std::int16_t topRow,
                                             std::int16_t channel, bool isBase) = 0;
  // Moves a zoomed view's window within its base view.
  virtual void moveView(ChartView& view, std::int16_t topRow) = 0;
  // Copies the visible part of a view onto a canvas at (x, y), newest column at the right.
  virtual void drawView(const ChartView& view, Canvas& canvas, int x, int y) = 0;
};

}  // namespace r50

#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "sonar/ChartView.h"
#include "sonar/SonarSettings.h"

namespace r50 {

class Canvas;

// The sonar engine as a screen uses it: its settings, and the chart views it paints every ping
// into. The engine is the unit's one implementation; a screen test hands the page a fake.
class SonarPort {
 public:
  virtual ~SonarPort() = default;
  virtual SonarOptions getSonarOptions() = 0;
  virtual void setSonarOptions(const SonarOptions& options) = 0;
  virtual RangeRecord getRange() = 0;
  virtual void setRange(const RangeRecord& range) = 0;
  virtual SimulatorRecord getSimulator() = 0;
  virtual DebugOptions getDebugOptions() = 0;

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

#pragma once

#include <cstdint>

#include "servers/WindowIds.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"

namespace r50 {

// The depth box: a small pane beside the chart with the title "Depth", the digital
// depth (depth + keel offset) in the depth unit, and the water temperature under it. An invalid
// value shows only in the blink phase's on half, so it blinks with its last reading.
class DepthBox final : public FormWindow {
 public:
  static constexpr WindowIdentity kIdentity = WindowIds::DepthBox;

  explicit DepthBox(const WindowArgs& args);
  // Nothing without the settings store and the event generator among the ports.
  static SharedHandle<FormWindow> make(const WindowArgs& args);

  void refresh() override;
  void paint() override;
  void tick(std::uint32_t argument) override;

 private:
  float keel_ = 0.0f;
  float unitFactor_ = 1.0f;
  int depthUnit_ = 0;
  bool fahrenheit_ = true;
};

}  // namespace r50

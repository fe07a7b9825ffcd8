#include "pages/chart/ParameterBlock.h"

#include <cstdint>

#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/TextFlags.h"
#include "sonar/SonarEngine.h"

namespace r50 {

namespace {

constexpr FontId kParameterFont = 3;

struct ParameterLine {
  int x;
  int y;
  const char* label;
  // The value, or (for the depths) a value with two decimals.
  std::int32_t (*whole)(SonarEngine&);
  float (*depth)(SonarEngine&);
};

const SignalState& signal(SonarEngine& engine) {
  return engine.conditioner().state();
}
const BottomTracker::RegimeRecord& regime(SonarEngine& engine) {
  return engine.bottomTracker().regime();
}

constexpr ParameterLine kLines[] = {
    {10, 70, "BLen = ", [](SonarEngine& e) -> std::int32_t { return signal(e).BLen; }, nullptr},
    {10, 80, "RcvInt = ", [](SonarEngine& e) -> std::int32_t { return signal(e).RcvInt; }, nullptr},
    {10, 90, "CCor = ", [](SonarEngine& e) -> std::int32_t { return signal(e).CCor; }, nullptr},
    {10, 100, "ChartDisc = ", [](SonarEngine& e) -> std::int32_t { return signal(e).ChartDisc; },
     nullptr},
    {10, 110, "NoiseDisc = ", [](SonarEngine& e) -> std::int32_t { return signal(e).NoiseDisc; },
     nullptr},
    {10, 120, "ChartLine = ", [](SonarEngine& e) -> std::int32_t { return signal(e).ChartLine; },
     nullptr},
    {10, 130, "DigLine = ", [](SonarEngine& e) -> std::int32_t { return regime(e).DigLine; },
     nullptr},
    {10, 140, "NoiseCount = ", [](SonarEngine& e) -> std::int32_t { return regime(e).NoiseCount; },
     nullptr},
    {10, 150, "CurrentNoiseCount = ",
     [](SonarEngine& e) -> std::int32_t { return e.bottomTracker().currentNoiseCount(); }, nullptr},
    {10, 160, "NoiseAverage = ",
     [](SonarEngine& e) -> std::int32_t { return e.conditioner().noiseMean(); }, nullptr},
    {10, 170, "RS = ", [](SonarEngine& e) -> std::int32_t { return signal(e).RS; }, nullptr},
    {10, 180, "SB = ",
     [](SonarEngine& e) -> std::int32_t { return e.conditioner().sensitivityBias(); }, nullptr},
    {60, 170, "POS = ", [](SonarEngine& e) -> std::int32_t { return signal(e).POS; }, nullptr},
    {60, 180, "TV = ", [](SonarEngine& e) -> std::int32_t { return signal(e).brightCount; },
     nullptr},
    {10, 190, "DigitalLL = ", nullptr, [](SonarEngine& e) { return signal(e).DigitalLL; }},
    {10, 200, "LastValidDepth = ", nullptr,
     [](SonarEngine& e) { return regime(e).LastValidDepth; }},
    {10, 210, "OldSurfaceDepth = ", nullptr,
     [](SonarEngine& e) { return regime(e).OldSurfaceDepth; }},
    {10, 220, "MaxNoiseValue = ",
     [](SonarEngine& e) -> std::int32_t { return e.conditioner().maxNoiseValue(); }, nullptr},
    {10, 230, "NoiseWindowLength = ",
     [](SonarEngine& e) -> std::int32_t { return signal(e).NoiseWindowLength; }, nullptr},
};

}  // namespace

void drawParameterBlock(Canvas& canvas, int left, int top, SonarEngine& engine) {
  canvas.setFont(kParameterFont);
  for (const ParameterLine& line : kLines) {
    String text(line.label);
    text.append(line.whole != nullptr ? String::fromInt32(line.whole(engine))
                                      : String::fromFloat(line.depth(engine), 2));
    canvas.drawText(left + line.x, top + line.y, text, TextHalo);
  }
}

}  // namespace r50

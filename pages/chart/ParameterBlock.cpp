/*
 * Draws a fixed table of labelled SonarParameters fields at positions relative to a given corner.
 * Each row carries its offset, its label and a pointer to the member to print. drawParameterBlock
 * walks the rows in order, joins label and value into one string and draws it with a halo.
 */
#include "pages/chart/ParameterBlock.h"

#include <cstdint>

#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/TextFlags.h"

namespace r50 {

namespace {

constexpr FontId kParameterFont = 3;

// Each row sets exactly one of whole and depth; the other is nullptr.
struct ParameterLine {
  int x;
  int y;
  const char* label;
  // The value, or (for the depths) a value written with two decimals.
  std::int32_t SonarParameters::*whole;
  float SonarParameters::*depth;
};

using P = SonarParameters;

// POS and TV share the rows of RS and SB, offset 50 pixels to the right.
constexpr ParameterLine kLines[] = {
    {10, 70, "BLen = ", &P::BLen, nullptr},
    {10, 80, "RcvInt = ", &P::RcvInt, nullptr},
    {10, 90, "CCor = ", &P::CCor, nullptr},
    {10, 100, "ChartDisc = ", &P::ChartDisc, nullptr},
    {10, 110, "NoiseDisc = ", &P::NoiseDisc, nullptr},
    {10, 120, "ChartLine = ", &P::ChartLine, nullptr},
    {10, 130, "DigLine = ", &P::DigLine, nullptr},
    {10, 140, "NoiseCount = ", &P::NoiseCount, nullptr},
    {10, 150, "CurrentNoiseCount = ", &P::CurrentNoiseCount, nullptr},
    {10, 160, "NoiseAverage = ", &P::NoiseAverage, nullptr},
    {10, 170, "RS = ", &P::RS, nullptr},
    {10, 180, "SB = ", &P::SB, nullptr},
    {60, 170, "POS = ", &P::POS, nullptr},
    {60, 180, "TV = ", &P::TV, nullptr},
    {10, 190, "DigitalLL = ", nullptr, &P::DigitalLL},
    {10, 200, "LastValidDepth = ", nullptr, &P::LastValidDepth},
    {10, 210, "OldSurfaceDepth = ", nullptr, &P::OldSurfaceDepth},
    {10, 220, "MaxNoiseValue = ", &P::MaxNoiseValue, nullptr},
    {10, 230, "NoiseWindowLength = ", &P::NoiseWindowLength, nullptr},
};

}  // namespace

void drawParameterBlock(Canvas& canvas, int left, int top, const SonarParameters& parameters) {
  canvas.setFont(kParameterFont);
  for (const ParameterLine& line : kLines) {
    String text(line.label);
    // The member pointer is applied to the parameters passed in, so each call prints their current
    // values.
    text.append(line.whole != nullptr ? String::fromInt32(parameters.*line.whole)
                                      : String::fromFloat(parameters.*line.depth, 2));
    canvas.drawText(left + line.x, top + line.y, text, TextHalo);
  }
}

}  // namespace r50

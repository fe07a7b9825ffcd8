#pragma once

#include <cstdint>

namespace r50 {

// The nearest integer, halves away from zero: 2.5 gives 3, -2.5 gives -3, -0.4 gives 0. The sonar
// engine and its pages round with it. Values beyond the 32-bit range give the nearest limit;
// not-a-number gives 0.
std::int32_t roundNearest(float value);
std::int32_t roundNearest(double value);

// Degrees Celsius to degrees Fahrenheit: c x 1.8 + 32.
double fahrenheit(double celsius);

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// Integer trigonometry in whole degrees, for the places where the unit draws or computes angles
// without floating point. Results are 16.16 fixed point (65536 = 1.0) from a 91-entry cosine
// table of 0..90 degrees; angles come back in eighths of a degree from a 513-entry arctangent
// table of 0..45 degrees.

// cos(a) x 65536 for any whole angle a in degrees.
std::int32_t cosDeg(std::int32_t degrees);
// sin(a) x 65536 for any whole angle a in degrees: cosDeg(a - 90).
std::int32_t sinDeg(std::int32_t degrees);

// The angle of the vector (x, y) in eighths of a degree, -1440 .. 1440 (-180 .. 180 degrees),
// counter-clockwise from the positive x axis. (0, 0) gives 0. Any 32-bit x and y are accepted.
std::int32_t atan2Eighths(std::int32_t y, std::int32_t x);
// atan2Eighths in whole degrees, rounded toward minus infinity (arithmetic shift by 3).
std::int32_t atan2Deg(std::int32_t y, std::int32_t x);

}  // namespace r50

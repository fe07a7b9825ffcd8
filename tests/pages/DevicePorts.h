#pragma once

// The ports of the device's own servers, for page tests that drive those servers by hand: the
// very ports the unit hands its windows.
#include "ui/ScreenPorts.h"
#include "unit/UnitGroupManager.h"

namespace r50::test {

inline ScreenPorts devicePorts() { return unitScreenPorts(); }

}  // namespace r50::test

#pragma once

#include <span>

#include "ui/WindowFactory.h"

namespace r50 {

// The unit's window classes: which screen the factory makes for each window identity. A new
// screen adds its row here and nowhere else.
std::span<const WindowClassRow> unitWindowClasses();

}  // namespace r50

#pragma once

#include "ui/PageConfiguration.h"

namespace r50 {

// The unit's default page configuration: the start-up layouts, the pages of the sonar mode and
// the menus 1 and 6, which the window table restores at start-up and after a change of language.
// A new page of the defaults adds its rows here.
const DefaultConfiguration& unitDefaultConfiguration();

}  // namespace r50

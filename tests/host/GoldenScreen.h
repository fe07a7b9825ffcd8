#pragma once

// A screenshot of a headless run compared with its golden picture in tests/host/golden, exactly:
// the same palette and the same pixel codes. With R50_UPDATE_GOLDEN set the screenshot becomes
// the golden picture first (look at it before committing it).

#include <string>

#include "tests/support/GoldenPicture.h"

namespace r50::test {

inline void expectGolden(const std::string& picture, const std::string& name) {
  expectGoldenPicture(R50_HOST_GOLDEN_DIR, picture, name);
}

}  // namespace r50::test

/*
 * Adds bytes to the shared budget by compare-and-swap, never past the limit.
 */
#include "graphics/SurfaceBudget.h"

namespace r50 {

bool SurfaceBudget::charge(std::uint32_t bytes) {
  std::uint32_t used = used_.load();
  do {
    // The test is written as limit minus bytes so the sum itself never overflows.
    if (bytes > limit_ || used > limit_ - bytes) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

}  // namespace r50

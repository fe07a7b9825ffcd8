#include "kernel/KernelCheck.h"

#include <cstdio>
#include <cstdlib>

namespace r50 {

void kernelCheckFailed(const char* rule) {
  // No formatting and no allocation: the check may fail inside an interrupt bracket.
  std::fputs("kernel check failed: ", stderr);
  std::fputs(rule, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace r50

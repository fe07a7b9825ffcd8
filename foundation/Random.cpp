#include "foundation/Random.h"

#include "kernel/KernelLock.h"

namespace r50 {

namespace {
// Constant-initialised: drawing needs no start-up step, whichever thread draws first.
constinit Random theRandom;
}  // namespace

std::uint32_t Random::next() {
  KernelLock::Guard guard(kernelLock());
  std::uint32_t& word = state_[static_cast<std::size_t>(front_)];
  word += state_[static_cast<std::size_t>(rear_)];
  const std::uint32_t result = (word >> 1) & 0x7FFFFFFFu;
  if (++front_ == kStateWords) front_ = 0;
  if (++rear_ == kStateWords) rear_ = 0;
  return result;
}

Random& sharedRandom() {
  return theRandom;
}

}  // namespace r50

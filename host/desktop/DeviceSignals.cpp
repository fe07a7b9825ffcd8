/*
 * Wakes the window's thread from device threads: posted bits are OR-ed into an atomic word, and
 * the eventfd is written only when a post adds new bits. take() drains the eventfd counter and
 * swaps the bits out for zero.
 */
#include "host/desktop/DeviceSignals.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace r50::desktop {

// Non-blocking, so take() returns at once when nothing is pending.
DeviceSignals::DeviceSignals() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

DeviceSignals::~DeviceSignals() {
  if (fd_ >= 0) close(fd_);
}

void DeviceSignals::post(std::uint32_t bits) {
  const std::uint32_t before = bits_.fetch_or(bits, std::memory_order_acq_rel);
  // Only the first post of a batch needs to wake the window.
  if ((before | bits) == before || fd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

std::uint32_t DeviceSignals::take() {
  std::uint64_t count = 0;
  if (fd_ >= 0) [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
  return bits_.exchange(0, std::memory_order_acq_rel);
}

}  // namespace r50::desktop

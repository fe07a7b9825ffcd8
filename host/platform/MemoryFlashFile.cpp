/*
 * Serves reads and writes from an in-memory byte vector, with switches that refuse the file, fail
 * every write, or silently drop bytes past a write budget.
 */
#include "host/platform/MemoryFlashFile.h"

#include <algorithm>
#include <cstring>

namespace r50::platform {

std::size_t MemoryFlashFile::read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) {
  if (!openable_ || address >= bytes_.size()) return 0;
  // A read that runs past the end is cut short: 100 bytes at 32700 of 32768 return 68.
  const std::size_t n = std::min(length, bytes_.size() - address);
  std::memcpy(buffer, bytes_.data() + address, n);
  return n;
}

bool MemoryFlashFile::write(std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  if (!openable_ || failWrites_) return false;
  if (keepLog_) log_.push_back("w " + std::to_string(address) + " " + std::to_string(length));
  written_ += length;
  // Every byte counts in written_, but only the budget is stored: with budget 10, a 16-byte write
  // keeps 10 and leaves 0, so later writes store nothing; kNoCut never shrinks.
  const std::size_t kept = std::min(length, budget_);
  budget_ = budget_ == kNoCut ? kNoCut : budget_ - kept;
  if (kept == 0) return true;
  // A write past the end grows the vector and fills any gap with zeros, not erased bytes.
  if (bytes_.size() < address + kept) bytes_.resize(address + kept, 0);
  std::memcpy(bytes_.data() + address, data, kept);
  return true;
}

bool MemoryFlashFile::flush() {
  if (!openable_ || failWrites_) return false;
  if (keepLog_) log_.push_back("flush");
  return true;
}

}  // namespace r50::platform

/*
 * Gives the settings store its flash through a host file, with every file access made inside a
 * BlockingHostCall; reads return erased bytes wherever the file gives nothing, and writes, erases
 * and flushes fail until open succeeds.
 */
#include "storage/FlashMemory.h"

#include <algorithm>
#include <array>

#include "platform/FlashFile.h"
#include "kernel/BlockingHostCall.h"

namespace r50 {

bool FlashMemory::open(platform::FlashFile* file) {
  // Cleared first so that a failed open leaves later calls failing instead of using an earlier
  // file.
  file_ = nullptr;
  if (file == nullptr) return false;
  BlockingHostCall call;
  if (!file->open()) return false;
  file_ = file;
  return true;
}

void FlashMemory::read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) {
  // Filled before the checks, so a closed file or an address past kSize yields an all-erased
  // buffer.
  std::fill(buffer, buffer + length, kErased);
  if (file_ == nullptr || address >= kSize) return;
  const std::size_t inside = std::min<std::size_t>(length, kSize - address);
  BlockingHostCall call;
  const std::size_t got = file_->read(address, buffer, inside);
  // The file may end early or fail part-way: what it did not give reads as erased.
  std::fill(buffer + std::min(got, inside), buffer + inside, kErased);
}

bool FlashMemory::write(std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  // The address is checked first so that kSize - address cannot wrap; a write ending exactly at
  // kSize is allowed.
  if (file_ == nullptr || address > kSize || length > kSize - address) return false;
  BlockingHostCall call;
  return file_->write(address, data, length);
}

bool FlashMemory::eraseSector(std::uint32_t address) {
  static constexpr std::array<std::uint8_t, kSectorSize> kErasedSector = [] {
    std::array<std::uint8_t, kSectorSize> sector{};
    sector.fill(kErased);
    return sector;
  }();
  // Rounds down to the sector's start, then erases by writing a whole sector of kErased bytes.
  const std::uint32_t start = address - address % kSectorSize;
  return write(start, kErasedSector.data(), kErasedSector.size());
}

bool FlashMemory::flush() {
  if (file_ == nullptr) return false;
  BlockingHostCall call;
  return file_->flush();
}

}  // namespace r50

#pragma once

#include <cstddef>
#include <cstdint>

namespace r50 {

namespace platform {
class FlashFile;
}

// The driver of the unit's 32 KB serial flash: eight erase sectors of 4096 bytes, byte-addressed
// reads and writes, erased bytes reading 0xFF. On this host the flash is a file handed over by
// the platform. Every access is a blocking host call (kernel/BlockingHostCall.h): on a running
// device the calling task leaves device code while the disk works, so the flash belongs to one
// task only (DataStorage's) and a slow disk holds up neither the other tasks nor the tick.
//
// Nothing beyond the 32768 bytes is ever read or written. Bytes the file does not hold (a short
// file, or no file at all) read as erased. A write stores exactly the bytes given.
class FlashMemory {
 public:
  static constexpr std::uint32_t kSize = 32768;
  static constexpr std::uint32_t kSectorSize = 4096;
  static constexpr std::uint8_t kErased = 0xFF;

  FlashMemory() = default;
  FlashMemory(const FlashMemory&) = delete;
  FlashMemory& operator=(const FlashMemory&) = delete;

  // Opens the file (creating it erased when missing). False when there is no file, or it cannot
  // be used: reads then give erased bytes and writes fail.
  bool open(platform::FlashFile* file);
  bool isOpen() const { return file_ != nullptr; }

  // Copies `length` bytes from `address` into `buffer`. A range reaching beyond the flash reads
  // only the part inside it; the rest of the buffer, and every byte the file lacks, is 0xFF.
  void read(std::uint32_t address, std::uint8_t* buffer, std::size_t length);
  // Stores `length` bytes at `address`. False when the range leaves the flash or the file did
  // not take every byte.
  bool write(std::uint32_t address, const std::uint8_t* data, std::size_t length);
  // Sets the sector holding `address` to 0xFF.
  bool eraseSector(std::uint32_t address);
  // Waits until everything written is on the disk. The kernel lock is not held meanwhile: it
  // moves no bytes, and the tick must not wait for a disk.
  bool flush();

 private:
  platform::FlashFile* file_ = nullptr;
};

}  // namespace r50

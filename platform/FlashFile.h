#pragma once

#include <cstddef>
#include <cstdint>

namespace r50::platform {

// The host file that holds the unit's 32 KB serial flash, byte n of the flash at offset n.
// The firmware's flash driver calls it inside a blocking host call: on a running device in real
// time the calling task has left device code meanwhile, so a slow disk holds up no other task
// and no interrupt. Elsewhere (virtual time, before the kernel runs) the call is made under the
// kernel lock, so implementations must not use the host's allocator or take host locks that a
// stopped task could hold.
class FlashFile {
 public:
  virtual ~FlashFile() = default;

  // Opens the file, creating it erased (all 0xFF) when it is missing. False when the flash
  // cannot be kept on this host; the device then runs with its settings in memory only.
  virtual bool open() = 0;
  // Copies up to `length` bytes from `address`; returns how many the file held.
  virtual std::size_t read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) = 0;
  // Stores `length` bytes at `address`; false when they could not all be written.
  virtual bool write(std::uint32_t address, const std::uint8_t* data, std::size_t length) = 0;
  // Waits until everything written so far is on the disk.
  virtual bool flush() = 0;
};

}  // namespace r50::platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/FlashFile.h"

namespace r50::platform {

// A flash file held in memory, for tests, benchmarks and fuzzing: it serves the bytes it was
// given (32768 erased bytes by default; any other length acts as a short or long file) and can
// model a power loss: after `cutAfter` bytes have been written, every further byte is silently
// lost, while the device goes on as if nothing had happened.
//
// It uses the host's allocator only when a write reaches past its bytes (a short file grows) or
// the log is kept. A whole erased flash without a log never allocates, so it also serves a
// running device as its flash, kept in memory for the run.
class MemoryFlashFile final : public FlashFile {
 public:
  static constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

  MemoryFlashFile() : bytes_(32768, 0xFF) {}
  explicit MemoryFlashFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Whether open() succeeds; a file that cannot be opened serves nothing.
  void setOpenable(bool openable) { openable_ = openable; }
  // Writes stop reaching the file after this many more bytes.
  void cutAfter(std::size_t bytes) { budget_ = bytes; }
  // Writes fail (return false) from now on, like a full disk.
  void failWrites(bool fail) { failWrites_ = fail; }
  // One entry per call: "w <address> <length>" for a write (the driver erases by writing) and
  // "flush".
  void keepLog(bool keep) { keepLog_ = keep; }
  const std::vector<std::string>& log() const { return log_; }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t bytesWritten() const { return written_; }

  bool open() override { return openable_; }
  std::size_t read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) override;
  bool write(std::uint32_t address, const std::uint8_t* data, std::size_t length) override;
  bool flush() override;

 private:
  std::vector<std::uint8_t> bytes_;
  bool openable_ = true;
  bool failWrites_ = false;
  bool keepLog_ = false;
  std::size_t budget_ = kNoCut;
  std::size_t written_ = 0;
  std::vector<std::string> log_;
};

}  // namespace r50::platform

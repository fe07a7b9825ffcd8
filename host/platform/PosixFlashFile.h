#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FlashFile.h"

namespace r50::platform {

// The flash file on a POSIX host: a regular file of 32768 bytes, created with owner-only
// permissions and filled with erased bytes (0xFF) when it is missing.
//
// When the file cannot serve as the flash (it is not a regular file, cannot be opened or
// created, or refuses writes) the user is told once, on standard error, that the settings will
// not be kept; the device goes on with its settings in memory. A file that can be read but not
// written still gives the device its stored settings.
//
// The calls come from a task thread under the kernel lock, so nothing here allocates or takes a
// host lock after construction: the notice is written with write(2) from a fixed buffer.
class PosixFlashFile final : public FlashFile {
 public:
  static constexpr std::size_t kFlashBytes = 32768;

  explicit PosixFlashFile(std::string path);
  ~PosixFlashFile() override;
  PosixFlashFile(const PosixFlashFile&) = delete;
  PosixFlashFile& operator=(const PosixFlashFile&) = delete;

  bool open() override;
  std::size_t read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) override;
  bool write(std::uint32_t address, const std::uint8_t* data, std::size_t length) override;
  bool flush() override;

  const std::string& path() const { return path_; }
  bool isWritable() const { return fd_ >= 0 && writable_; }
  // True once the user has been told that the settings will not be kept.
  bool hasWarned() const { return warned_.load(); }

 private:
  // Opens an existing file; -1 with errno set when it cannot.
  int openExisting(bool writable) const;
  // Creates the missing file, erased; -1 with errno set when it cannot.
  int createErased() const;
  // Tells the user, once per run, why the settings will not be kept.
  void warnOnce(const char* problem, int error);

  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  bool opened_ = false;
  std::atomic<bool> warned_{false};
};

}  // namespace r50::platform

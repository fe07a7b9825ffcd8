#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

#include "platform/FlashFile.h"

namespace r50::platform {

// The flash file on a POSIX host: a regular file of 32768 bytes, created with owner-only
// permissions and filled with erased bytes (0xFF) when it is missing.
//
// An existing file is taken only when it is a flash file: exactly 32768 bytes, with a bank whose
// checksum holds or a bank that is all erased (the states the unit's saves leave, even one cut
// short). Anything else (a text given by mistake) is left untouched. The file is locked while in
// use (flock: exclusive when written, shared when only read), so two runs never write one file;
// the second is refused.
//
// When the file cannot serve as the flash (it is not a regular file or not a flash file, another
// run uses it, it cannot be opened or created, or it refuses writes) the user is told once, on
// standard error, that the settings will not be kept; the device goes on with its settings in
// memory. A file that can be read but not written still gives the device its stored settings.
//
// The calls come from a task thread under the kernel lock, so nothing here allocates or takes a
// host lock after construction: the notice is written with write(2) from a fixed buffer.
class PosixFlashFile final : public FlashFile {
 public:
  static constexpr std::size_t kFlashBytes = 32768;
  // The flash holds two banks, each starting with the checksum word of the bytes after it.
  static constexpr std::size_t kBankBytes = 16384;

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
  // What the user was told, without the program's name; empty until then.
  const char* warning() const { return told_.load() ? warning_ : ""; }

 private:
  // Opens an existing file; -1 with errno set when it cannot.
  int openExisting(bool writable) const;
  // Creates the missing file, erased and locked; -1 with errno set when it cannot.
  int createErased() const;
  // Null when the open regular file `fd` of `size` bytes is a flash file, otherwise why not.
  const char* whyNotAFlash(int fd, off_t size);
  // Tells the user, once per run, why the settings will not be kept.
  void warnOnce(const char* problem, int error);

  std::string path_;
  // The path as a message shows it (bytes a terminal would act on escaped), made once up front:
  // the message itself is written without the host's allocator.
  std::string shownPath_;
  int fd_ = -1;
  bool writable_ = false;
  bool opened_ = false;
  std::atomic<bool> warned_{false};
  // The notice, kept for a window to show; `told_` once it is complete.
  char warning_[1024] = {};
  std::atomic<bool> told_{false};
  // Room for a refusal's text and for one bank while the file is looked at.
  char problem_[96] = "";
  std::array<std::uint8_t, kBankBytes> bank_{};
};

}  // namespace r50::platform

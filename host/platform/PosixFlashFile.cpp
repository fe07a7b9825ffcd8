#include "host/platform/PosixFlashFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/Checksums.h"
#include "host/PrintableText.h"

namespace r50::platform {

namespace {

constexpr std::array<std::uint8_t, PosixFlashFile::kFlashBytes> kErasedFlash = [] {
  std::array<std::uint8_t, PosixFlashFile::kFlashBytes> bytes{};
  bytes.fill(0xFF);
  return bytes;
}();

bool writeAll(int fd, std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pwrite(fd, data + done, length - done, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `length` bytes at `address`; how many the file held. The end of a short file and a
// read error both end the bytes read.
std::size_t readAt(int fd, std::size_t address, std::uint8_t* buffer, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, buffer + done, length - done, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Takes the file for this run alone: exclusively when it will be written, shared when it is only
// read. False when another run holds it. A file system that keeps no locks lets the file be used
// unlocked.
bool lockFile(int fd, bool exclusive) {
  while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

bool syncFile(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

PosixFlashFile::PosixFlashFile(std::string path) : path_(std::move(path)), shownPath_(host::printableText(path_)) {}

PosixFlashFile::~PosixFlashFile() {
  if (fd_ >= 0) ::close(fd_);
}

int PosixFlashFile::openExisting(bool writable) const {
  // Not blocking: a FIFO or a device in the flash file's place must not hang the start.
  const int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path_.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int PosixFlashFile::createErased() const {
  int fd;
  do {
    fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // Locked before the first byte, so that another run never sees it half made.
  lockFile(fd, true);
  if (!writeAll(fd, 0, kErasedFlash.data(), kErasedFlash.size()) || !syncFile(fd)) {
    // Leave no half-made file behind: it was this run's own.
    const int error = errno;
    ::unlink(path_.c_str());
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

const char* PosixFlashFile::whyNotAFlash(int fd, off_t size) {
  if (size != static_cast<off_t>(kFlashBytes)) {
    std::snprintf(problem_, sizeof problem_,
                  "is not a flash file (%lld bytes, not %zu) and is left as it is",
                  static_cast<long long>(size), kFlashBytes);
    return problem_;
  }
  // What a flash file holds at any moment of the unit's saves: a bank with its checksum, or an
  // erased bank (a new flash, or one whose first save was cut short).
  for (std::size_t bank = 0; bank < kFlashBytes; bank += kBankBytes) {
    if (readAt(fd, bank, bank_.data(), bank_.size()) != bank_.size()) break;
    const bool erased = std::all_of(bank_.begin(), bank_.end(), [](std::uint8_t b) { return b == 0xFF; });
    const std::uint32_t stored = static_cast<std::uint32_t>(bank_[0]) | static_cast<std::uint32_t>(bank_[1]) << 8 |
                                 static_cast<std::uint32_t>(bank_[2]) << 16 |
                                 static_cast<std::uint32_t>(bank_[3]) << 24;
    const bool summed = stored == ~byteSum(bank_.data() + 4, static_cast<std::int32_t>(kBankBytes - 4));
    if (erased || summed) return nullptr;
  }
  return "is not a flash file (it holds neither settings nor erased flash) and is left as it is";
}

bool PosixFlashFile::open() {
  if (opened_) return fd_ >= 0;
  opened_ = true;

  int fd = openExisting(true);
  const char* problem = "cannot be opened";
  if (fd < 0 && errno == ENOENT) {
    problem = "cannot be created";
    fd = createErased();
    // Someone else made it in the meantime: use theirs.
    if (fd < 0 && errno == EEXIST) fd = openExisting(true);
  }
  writable_ = fd >= 0;
  int readOnlyError = 0;
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // The stored settings can still be read; they just cannot be changed.
    const int error = errno;
    fd = openExisting(false);
    if (fd >= 0) readOnlyError = error;
    else errno = error;
  }
  if (fd < 0) {
    warnOnce(problem, errno);
    return false;
  }

  // Whatever it turns out to be, this run touches nothing of it from here on but by the rules of
  // a flash file: never a file another run uses, never one that holds something else.
  const char* refusal = nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    refusal = "is not a regular file";
  } else if (!lockFile(fd, writable_)) {
    refusal = "is in use by another emulator";
  } else {
    refusal = whyNotAFlash(fd, status.st_size);
  }
  if (refusal != nullptr) {
    ::close(fd);
    writable_ = false;
    warnOnce(refusal, 0);
    return false;
  }
  if (readOnlyError != 0) warnOnce("cannot be written", readOnlyError);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

std::size_t PosixFlashFile::read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) {
  if (fd_ < 0) return 0;
  return readAt(fd_, address, buffer, length);
}

bool PosixFlashFile::write(std::uint32_t address, const std::uint8_t* data, std::size_t length) {
  if (fd_ < 0) return false;
  if (!writable_) return false;  // already told at opening
  if (writeAll(fd_, address, data, length)) return true;
  warnOnce("cannot be written", errno);
  return false;
}

bool PosixFlashFile::flush() {
  if (fd_ < 0 || !writable_) return false;
  if (syncFile(fd_)) return true;
  warnOnce("cannot be written", errno);
  return false;
}

void PosixFlashFile::warnOnce(const char* problem, int error) {
  if (warned_.exchange(true)) return;
  char reason[128] = "";
  if (error != 0) {
    char text[96];
    // The GNU form returns the text, which may or may not be in `text`.
    const char* described = strerror_r(error, text, sizeof text);
    std::snprintf(reason, sizeof reason, " (%s)", described);
  }
  char message[1024];
  const int n = std::snprintf(message, sizeof message,
                              "r50emu: the flash file '%s' %s%s; the settings will not be kept "
                              "after this run.\n",
                              shownPath_.c_str(), problem, reason);
  if (n <= 0) return;
  std::snprintf(warning_, sizeof warning_, "%s", message + std::strlen("r50emu: "));
  if (char* newline = std::strchr(warning_, '\n')) *newline = '\0';
  told_.store(true);
  const std::size_t size = static_cast<std::size_t>(n) < sizeof message ? static_cast<std::size_t>(n)
                                                                        : sizeof message - 1;
  for (std::size_t done = 0; done < size;) {
    const ssize_t w = ::write(STDERR_FILENO, message + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
}

}  // namespace r50::platform

#include "host/platform/PosixFlashFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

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

bool syncFile(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

PosixFlashFile::PosixFlashFile(std::string path) : path_(std::move(path)) {}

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
  if (!writeAll(fd, 0, kErasedFlash.data(), kErasedFlash.size()) || !syncFile(fd)) {
    // Leave no half-made file behind: it was this run's own.
    const int error = errno;
    ::close(fd);
    ::unlink(path_.c_str());
    errno = error;
    return -1;
  }
  return fd;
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
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // The stored settings can still be read; they just cannot be changed.
    const int error = errno;
    fd = openExisting(false);
    if (fd >= 0) warnOnce("cannot be written", error);
    else errno = error;
  }
  if (fd < 0) {
    warnOnce(problem, errno);
    return false;
  }

  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    writable_ = false;
    warnOnce("is not a regular file", 0);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

std::size_t PosixFlashFile::read(std::uint32_t address, std::uint8_t* buffer, std::size_t length) {
  if (fd_ < 0) return 0;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, buffer + done, length - done, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of a short file, or a read error: the rest counts as erased
    done += static_cast<std::size_t>(n);
  }
  return done;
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
                              path_.c_str(), problem, reason);
  if (n <= 0) return;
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

#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/lcd/LcdImage.h"
#include "platform/Platform.h"
#include "platform/FlashFile.h"
#include "host/platform/PosixThreads.h"

namespace r50::platform {

// Everything the firmware gets from this host in one object: POSIX task threads, a real or a
// virtual clock, the LCD image, and a shell that notes the device's exit request. It must
// outlive the device, whose threads keep using it until the process ends.
class HostPlatform final : public Shell {
 public:
  enum class Time { Real, Virtual };

  // With a flash path, the device keeps its flash memory in that file. Without one it has no
  // flash at all, or, with `freshFlashInMemory`, a fresh erased flash held in memory that lasts
  // as long as the process and is never written anywhere.
  explicit HostPlatform(Time time, const std::string& flashPath = {}, bool freshFlashInMemory = false);
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  Platform& platform() { return platform_; }
  Clock& clock() { return *clock_; }
  lcd::LcdImage& lcd() { return lcd_; }

  void requestExit() override { exitRequested_.store(true); }
  bool exitRequested() const { return exitRequested_.load(); }

 private:
  PosixThreads threads_;
  std::unique_ptr<Clock> clock_;
  lcd::LcdImage lcd_;
  std::unique_ptr<FlashFile> flash_;
  Platform platform_;
  std::atomic<bool> exitRequested_{false};
};

}  // namespace r50::platform

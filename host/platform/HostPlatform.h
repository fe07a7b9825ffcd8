#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/lcd/LcdImage.h"
#include "platform/Platform.h"
#include "host/platform/DeviceClockWaveOutput.h"
#include "platform/FlashFile.h"
#include "host/platform/PosixThreads.h"

namespace r50::platform {

// Everything the firmware gets from this host in one object: POSIX task threads, a real or a
// virtual clock, the LCD image, a sound output that plays on the device clock, and a shell that
// notes the device's exit request. It must outlive the device, whose threads keep using it until
// the process ends.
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
  DeviceClockWaveOutput& wave() { return *wave_; }
  // Why the settings will not be kept (the flash file cannot serve); empty while they are.
  const char* flashWarning() const;
  // Gives the device serial ports (before it starts); none by default.
  void setSerial(SerialLineFactory* serial) { platform_.serial = serial; }

  // The device finished its power-off: noted with the device time it happened at.
  void requestExit() override {
    exitAtMs_.store(clock_->milliseconds());
    exitRequested_.store(true);
  }
  bool exitRequested() const { return exitRequested_.load(); }
  std::uint32_t exitAtMs() const { return exitAtMs_.load(); }

 private:
  PosixThreads threads_;
  std::unique_ptr<Clock> clock_;
  lcd::LcdImage lcd_;
  std::unique_ptr<DeviceClockWaveOutput> wave_;
  std::unique_ptr<FlashFile> flash_;
  Platform platform_;
  std::atomic<bool> exitRequested_{false};
  std::atomic<std::uint32_t> exitAtMs_{0};
};

}  // namespace r50::platform

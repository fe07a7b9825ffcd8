/*
 * Builds the host platform: it picks a real or virtual clock, then wires the LCD image, a
 * device-clock wave output and an optional flash file into the Platform record the firmware
 * receives.
 */
#include "host/platform/HostPlatform.h"

#include "host/platform/MemoryFlashFile.h"
#include "host/platform/PosixFlashFile.h"
#include "host/platform/RealClock.h"
#include "host/platform/VirtualClock.h"

namespace r50::platform {

namespace {
std::unique_ptr<Clock> makeClock(HostPlatform::Time time) {
  if (time == HostPlatform::Time::Real) return std::make_unique<RealClock>();
  return std::make_unique<VirtualClock>();
}
}  // namespace

// platform_ is declared after threads_ and clock_, so both already exist when it binds its
// references to them.
HostPlatform::HostPlatform(Time time, const std::string& flashPath, bool freshFlashInMemory)
    : clock_(makeClock(time)), platform_{threads_, *clock_, *this} {
  platform_.lcd = &lcd_;
  // The wave output's origin is the clock reading at construction, so its timeline starts here.
  wave_ = std::make_unique<DeviceClockWaveOutput>(*clock_, clock_->milliseconds());
  platform_.wave = wave_.get();
  if (!flashPath.empty()) {
    flash_ = std::make_unique<PosixFlashFile>(flashPath);
  } else if (freshFlashInMemory) {
    flash_ = std::make_unique<MemoryFlashFile>();
  }
  platform_.flash = flash_.get();
}

const char* HostPlatform::flashWarning() const {
  // Only a file-backed flash can warn; an in-memory flash or no flash gives empty text.
  const auto* file = dynamic_cast<const PosixFlashFile*>(flash_.get());
  return file != nullptr ? file->warning() : "";
}

}  // namespace r50::platform

#pragma once

#include <cstdint>
#include <functional>

#include "host/headless/RandomKeyWalk.h"
#include "platform/Clock.h"
#include "unit/UnitDevice.h"

namespace r50::host {

// The random key walk's view of the running unit, through the unit's face: keys at exact device
// times, as a script's are given, and figures read while the unit stands still.
class UnitWalkDevice final : public WalkDevice {
 public:
  // Times count from device time `startMs`; `poweredOff` says whether the unit has powered off.
  UnitWalkDevice(const platform::Clock& clock, platform::Sleeper& sleeper, std::uint32_t startMs,
                 std::function<bool()> poweredOff);

  std::uint32_t now() const override;
  void waitUntil(std::uint32_t ms) override;
  void catchUp() override;
  void press(KeyCode key) override;
  void release(KeyCode key) override;
  void closeAllWindows() override;
  bool interfaceStarted() override;
  bool poweredOff() override { return poweredOff_(); }
  Probe probe() override;

 private:
  UnitDevice unit_;
  const platform::Clock& clock_;
  platform::Sleeper& sleeper_;
  std::uint32_t startMs_;
  std::function<bool()> poweredOff_;
};

// Until the process ends, a crash (a fault or an abort, such as a failed kernel check) also
// names the walk's seed and the device time the walk had reached, so that the run can be
// repeated. `device` must live as long as the process.
void noteWalkOnCrash(std::uint64_t seed, const UnitWalkDevice& device);

}  // namespace r50::host

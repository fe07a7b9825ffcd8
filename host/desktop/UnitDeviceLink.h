#pragma once

#include "host/desktop/DeviceLink.h"
#include "unit/UnitDevice.h"

namespace r50::desktop {

// The device link of the running unit, through the unit's face: keys go to the key server and
// requests to the group manager, each call inside one interrupt bracket of the kernel.
class UnitDeviceLink final : public DeviceLink {
 public:
  void reportKeys(KeyChange change, std::span<const std::int32_t> deviceKeys) override;
  bool requestShutdown() override { return unit_.requestShutdown(); }
  void requestRefresh() override { unit_.requestRefresh(); }

 private:
  UnitDevice unit_;
};

}  // namespace r50::desktop

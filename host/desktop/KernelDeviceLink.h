#pragma once

#include "host/desktop/DeviceLink.h"

namespace r50::desktop {

// The device link of a running device: keys go to the key server and requests to the group
// manager's queue, each call inside one interrupt bracket of the kernel.
class KernelDeviceLink final : public DeviceLink {
 public:
  // The group manager's requests the window sends (component 11).
  static constexpr std::uint16_t kRefreshAll = 13;
  static constexpr std::uint16_t kShutdown = 18;
  static constexpr std::int32_t kSendTimeoutMs = 12000;

  void reportKeys(KeyChange change, std::span<const std::int32_t> deviceKeys) override;
  bool requestShutdown() override;
  void requestRefresh() override;

 private:
  bool sendToGroupManager(std::uint16_t code);
};

}  // namespace r50::desktop

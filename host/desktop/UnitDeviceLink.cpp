/*
 * Passes key reports to the unit: Pressed goes to pressKeys, any other change to releaseKeys.
 */
#include "host/desktop/UnitDeviceLink.h"

namespace r50::desktop {

void UnitDeviceLink::reportKeys(KeyChange change, std::span<const std::int32_t> deviceKeys) {
  if (change == KeyChange::Pressed) {
    unit_.pressKeys(deviceKeys);
  } else {
    unit_.releaseKeys(deviceKeys);
  }
}

}  // namespace r50::desktop

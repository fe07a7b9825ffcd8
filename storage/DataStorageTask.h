#pragma once

namespace r50 {

// The `DataStorage` task (priority 160): makes its queue, loads the settings store from the flash,
// registers as component 6 and then only receives, since every operation of the store is a
// direct call. A caller that reads before the load has finished finds the owners' defaults.
void dataStorageEntry(void* unused);

}  // namespace r50

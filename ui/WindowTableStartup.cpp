// The interface's start-up as the window table carries it.
#include "graphics/GraphicsRegistry.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "storage/DataStorage.h"
#include "ui/PageConfiguration.h"
#include "ui/ToolkitImages.h"
#include "servers/GroupManagerRequests.h"
#include "ui/WindowTable.h"

namespace r50 {

void WindowTable::providerPresent(std::uint32_t component) {
  // The three flags and the check below change together under lock_.
  Mutex::Guard guard(lock_);
  if (main_ == 0) return;
  switch (component) {
    case DataStorageId:
      storePresent_ = 1;
      break;
    case GraphicsId:
      graphicsPresent_ = 1;
      // The images are loaded as soon as graphics is reported, even if the other servers are not
      // yet present.
      loadToolkitImages();
      break;
    case GroupManagerId:
      interfaceServerPresent_ = 1;
      break;
    default:
      break;
  }
  // The servers may be reported in any order; the start-up waits until all three flags are set.
  if (storePresent_ == 0 || graphicsPresent_ == 0 || interfaceServerPresent_ == 0) return;
  // Clearing this flag keeps a later report of the store or graphics from starting the interface
  // again; only a new group manager report can.
  interfaceServerPresent_ = 0;
  writeDefaultConfiguration(false);
  GroupManagerClient::find().startInterface();
}

void WindowTable::loadToolkitImages() {
  if (main_ == 0) return;
  r50::loadToolkitImages(registry_);
}

void WindowTable::writeDefaultConfiguration(bool rebuild) {
  if (main_ == 0) return;
  configurationComplete_ = r50::writeDefaultConfiguration(store_, defaults_, storedLanguage(store_), rebuild) ? 1 : 0;
}

}  // namespace r50

#pragma once

#include <cstdint>

#include "kernel/Mutex.h"
#include "ui/PageConfiguration.h"
#include "ui/WindowHandle.h"

namespace r50 {

class DataStorage;
class FormWindow;
class GraphicsRegistry;

// Where every window is registered, and the carrier of the interface's start-up: when the group
// manager reports the graphics layer, the settings store and itself present, the table loads the
// toolkit's images, makes sure the stored page configuration holds the defaults it was handed and
// asks the group manager to start the interface.
//
// The table hands out window handles but does not keep the windows alive: the group manager's
// handle owns a window, and a window closed and freed simply leaves its serial unused.
class WindowTable {
 public:
  // The table that carries the start-up is the main one; on any other the start-up operations
  // do nothing. The start-up writes the page configuration into `store` and the toolkit's
  // images into `registry`.
  WindowTable(DataStorage& store, GraphicsRegistry& registry, bool main = true);
  // The default page configuration the start-up restores (the unit's, unit/).
  void setDefaults(const DefaultConfiguration& defaults) { defaults_ = defaults; }
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;

  // ---- Registration ----
  // Gives the window the next handle: the table's id and the next serial. Always succeeds.
  bool registerWindow(FormWindow& window);
  std::uint32_t nextSerial() const { return serial_; }
  // The first lock guards the start-up flags and the start-up; the factory holds both while it
  // makes and registers a window.
  Mutex& lock() { return lock_; }
  Mutex& factoryLock() { return factoryLock_; }

  // ---- Start-up (WindowTableStartup.cpp) ----
  // A server is known to be present: 10 Graphics (the toolkit images are loaded), 6 DataStorage,
  // 11 GroupManager. Once all three are, the default configuration is written and StartInterface
  // is posted to the group manager. Called by the group manager on its own task.
  void providerPresent(std::uint32_t component);
  // Fills image group 0 with the toolkit's images.
  void loadToolkitImages();
  // Restores the default page configuration in the settings store; with `rebuild` every group is
  // deleted first (after a change of language).
  void writeDefaultConfiguration(bool rebuild);

  bool graphicsPresent() const { return graphicsPresent_ != 0; }
  bool storePresent() const { return storePresent_ != 0; }
  bool interfaceServerPresent() const { return interfaceServerPresent_ != 0; }
  // False when the store could not take the whole default configuration at the last write.
  bool configurationComplete() const { return configurationComplete_ != 0; }

 private:
  std::uint8_t main_ = 1;
  std::uint16_t tableId_[2] = {0, 0};
  std::uint8_t interfaceServerPresent_ = 0;
  std::uint8_t graphicsPresent_ = 0;
  std::uint8_t storePresent_ = 0;
  std::uint8_t configurationComplete_ = 0;
  Mutex lock_;
  Mutex factoryLock_;
  std::uint32_t serial_ = 0;
  DataStorage& store_;
  GraphicsRegistry& registry_;
  DefaultConfiguration defaults_;
};

}  // namespace r50

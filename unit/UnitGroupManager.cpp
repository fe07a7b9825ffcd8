/*
 * Builds the group manager's ports from this unit's servers and starts the manager. Small adapters
 * forward its calls to the event generator, the window table and the window factory. The entry
 * sets the window table's defaults and the factory's ports before groupManagerEntry runs. It also
 * registers a listener that forwards Audio's settings changes to the manager.
 */
#include "unit/UnitGroupManager.h"

#include <array>
#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/Kernel.h"
#include "servers/BatteryPort.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuServer.h"
#include "servers/ModeServer.h"
#include "servers/WindowTablePort.h"
#include "services/Alarms.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"
#include "ui/WindowFactory.h"
#include "unit/DefaultConfiguration.h"
#include "unit/WindowClasses.h"
#include "ui/WindowTable.h"

namespace r50 {

namespace {

// The event generator keeps the battery watch.
class EventGeneratorBattery final : public BatteryPort {
 public:
  // The battery answer is asked again on each call, so it always reflects the event generator's
  // current state.
  bool batteryLow() override { return eventGenerator().batteryLow(); }
};

// The window table answers the manager's provider notices and writes the default page
// configuration.
class WindowTableStartup final : public WindowTablePort {
 public:
  // Holds a reference to the table, which must outlive it; the entry's static table does.
  explicit WindowTableStartup(WindowTable& table) : table_(table) {}
  void providerPresent(std::uint32_t component) override { table_.providerPresent(component); }
  void writeDefaultConfiguration(bool rebuild) override { table_.writeDefaultConfiguration(rebuild); }

 private:
  WindowTable& table_;
};

// The factory draws every window on the manager's screen, in the manager's current language.
class ScreenWindowMaker final : public WindowMaker {
 public:
  explicit ScreenWindowMaker(WindowFactory& factory) : factory_(factory) {}
  std::uint32_t make(const WindowIdentity& identity, const WindowPlace& place, QueueId owner,
                     SharedHandle<ManagedWindow>& window) override {
    GroupManager& manager = groupManager();
    // The canvas is made once, at the first window made after the manager has a screen; until then
    // the factory gets no canvas from here.
    if (!canvas_ && manager.screen()) {
      canvas_ = makeShared<Canvas>(manager.screen());
      factory_.setCanvas(canvas_);
    }
    // The language is set again before every window, so a change of language reaches the next
    // window made.
    factory_.setLanguage(manager.language());
    return factory_.make(identity, place, owner, window);
  }

 private:
  WindowFactory& factory_;
  SharedHandle<Canvas> canvas_;
};

// Audio's settings listener passes both words unchanged to the group manager's sound options
// request.
void tellGroupManager(std::uint32_t firstWord, std::uint32_t secondWord) {
  GroupManagerClient::find().setSoundOptions(firstWord, secondWord);
}

}  // namespace

// The ports point at the unit's server singletons, so every window handed these ports shares the
// same servers.
ScreenPorts unitScreenPorts() {
  ScreenPorts ports;
  ports.store = &dataStorage();
  ports.graphics = &graphicsRegistry();
  ports.events = &eventGenerator();
  ports.sonar = &sonarEngine();
  ports.menus = &menuServer();
  ports.modes = &modeServer();
  ports.alarms = &alarms();
  return ports;
}

void unitGroupManagerEntry(void*) {
  // These statics are built on the first call, in order. The factory needs the table, and the
  // adapters need the table and the factory, so their order matters.
  static EventGeneratorBattery battery;
  static WindowTable table(dataStorage(), graphicsRegistry());
  static WindowFactory factory(table, unitWindowClasses());
  static WindowTableStartup startup(table);
  static ScreenWindowMaker windows(factory);
  // The defaults and the ports must be in place before the manager starts, since the table writes
  // the defaults during start-up.
  table.setDefaults(unitDefaultConfiguration());
  factory.setPorts(unitScreenPorts());
  audio().addSettingsListener(&tellGroupManager);

  GroupManager& manager = groupManager();
  // Only the kernel's test-mode flag from the start mode reaches the manager.
  manager.setStartMode(Kernel::instance().startMode().testMode);
  // The ports live on this entry's stack, so they stay valid only while groupManagerEntry has not
  // returned.
  GroupManager::Ports ports;
  ports.timers = &eventGenerator();
  ports.battery = &battery;
  ports.audio = &audio();
  ports.windowTable = &startup;
  ports.windows = &windows;
  ports.menus = &menuServer();
  ports.modes = &modeServer();
  ports.shell = &Kernel::instance().shell();
  groupManagerEntry(&ports);
}

}  // namespace r50

#include "unit/UnitGroupManager.h"

#include <array>
#include <cstdint>

#include "graphics/Canvas.h"
#include "kernel/Kernel.h"
#include "servers/BatteryPort.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuServer.h"
#include "servers/MenuServerPort.h"
#include "servers/ModeServer.h"
#include "servers/WindowTablePort.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "ui/WindowFactory.h"
#include "unit/WindowClasses.h"
#include "ui/WindowServices.h"
#include "ui/WindowTable.h"

namespace r50 {

namespace {

// The event generator keeps the battery watch.
class EventGeneratorBattery final : public BatteryPort {
 public:
  bool batteryLow() override { return eventGenerator().batteryLow(); }
};

// What the windows need of the event generator: events and the one-shot timer that reaches the
// windows as event 0.
class EventGeneratorWindowServices final : public WindowServices {
 public:
  void subscribe(EventSubscriber& window) override { eventGenerator().subscribe(window); }
  void unsubscribe(EventSubscriber& window) override { eventGenerator().unsubscribe(window); }
  void startOneShot(std::uint32_t ms, std::uint16_t tag) override {
    EventGenerator& generator = eventGenerator();
    generator.startOneShot(ms, tag, generator.ownQueue());
  }
  void cancelOneShot(std::uint16_t tag) override {
    EventGenerator& generator = eventGenerator();
    generator.cancel(tag, generator.ownQueue());
  }
  // The menu server opens no menu window yet: MENU opens nothing.
  void openMenu(std::int32_t) override {}
};

// The window table answers the manager's provider notices and writes the default page
// configuration.
class WindowTableStartup final : public WindowTablePort {
 public:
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
    if (!canvas_ && manager.screen()) {
      canvas_ = makeShared<Canvas>(manager.screen());
      factory_.setCanvas(canvas_);
    }
    factory_.setLanguage(manager.language());
    return factory_.make(identity, place, owner, window);
  }

 private:
  WindowFactory& factory_;
  SharedHandle<Canvas> canvas_;
};

// The page menu's items live in the menu server. No menu window is opened yet, so closing the
// menus has nothing to close; pane resizing is not ended by it (the "Resize Window" item closes
// the menus and then starts it).
class ServerMenus final : public MenuServerPort {
 public:
  void closeMenus() override {}
  void clearExtraItems() override { menuServer().clearExtraItems(); }
  void addExtraItem(const WindowIdentity& item, std::uint16_t tag) override { menuServer().addExtraItem(item, tag); }
};

void tellGroupManager(std::uint32_t firstWord, std::uint32_t secondWord) {
  GroupManagerClient::find().setSoundOptions(firstWord, secondWord);
}

}  // namespace

void unitGroupManagerEntry(void*) {
  static EventGeneratorBattery battery;
  static EventGeneratorWindowServices windowServices;
  static WindowTable table;
  static WindowFactory factory(table, unitWindowClasses());
  static WindowTableStartup startup(table);
  static ScreenWindowMaker windows(factory);
  static ServerMenus menus;
  table.setServices(&windowServices);
  audio().addSettingsListener(&tellGroupManager);

  GroupManager& manager = groupManager();
  manager.setStartMode(Kernel::instance().startMode().testMode);
  GroupManager::Ports ports;
  ports.timers = &eventGenerator();
  ports.battery = &battery;
  ports.audio = &audio();
  ports.windowTable = &startup;
  ports.windows = &windows;
  ports.menus = &menus;
  ports.modes = &modeServer();
  ports.shell = &Kernel::instance().shell();
  groupManagerEntry(&ports);
}

}  // namespace r50

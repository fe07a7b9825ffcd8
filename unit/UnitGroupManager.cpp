#include "unit/UnitGroupManager.h"

#include <array>
#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/Kernel.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuServer.h"
#include "servers/ModeServer.h"
#include "services/Alarms.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "services/EventGeneratorMessages.h"
#include "services/SoundProgram.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"
#include "ui/WindowFactory.h"
#include "unit/DefaultConfiguration.h"
#include "unit/WindowClasses.h"
#include "ui/WindowTable.h"

namespace r50 {

namespace {

// The manager's timers are the event generator's.
class EventGeneratorTimers final : public ManagerTimers {
 public:
  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override {
    return eventGenerator().startOneShot(ms, tag, owner);
  }
  bool startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) override {
    return eventGenerator().startPeriodic(ms, tag, owner);
  }
  bool cancel(std::uint16_t tag, QueueId owner) override { return eventGenerator().cancel(tag, owner); }
  void stopAllTimers() override { eventGenerator().stopAllTimers(); }
  bool oneShotExpiry(const Message& message, std::uint16_t& tag) const override {
    const auto* expiry = dynamic_cast<const TimerExpiryMessage*>(&message);
    if (expiry == nullptr) return false;
    tag = expiry->tag;
    return true;
  }
  bool periodicExpiry(const Message& message) const override {
    return dynamic_cast<const PeriodicExpiryMessage*>(&message) != nullptr;
  }
  bool batteryLow() override { return eventGenerator().batteryLow(); }
};

// Key clicks and refusals: tone programs that never interrupt a sound already playing, so a key
// never silences an alarm.
class AudioKeySounds final : public KeySoundPlayer {
 public:
  void playUnlessPlaying(const ToneStep* steps, int count) override {
    SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
    if (!program) return;
    for (int i = 0; i < count; ++i) {
      if (!program->addTone(steps[i].frequency, steps[i].durationMs)) return;
    }
    audio().play(program, Audio::DoNotInterrupt);
  }
};

// The services every window of the unit is handed.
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

// The window table answers the manager's provider notices and writes the default page
// configuration.
class WindowTableStartup final : public InterfaceStartup {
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

// The mode server's catalogue is built from the stored page configuration, its mode names
// measured for the language the manager has just loaded.
class StoredModes final : public ManagerModes {
 public:
  void loadModes() override { modeServer().loadModes(dataStorage(), groupManager().language()); }
};

// The page menu's items live in the menu server. No menu window is opened yet, so closing the
// menus has nothing to close; pane resizing is not ended by it (the "Resize Window" item closes
// the menus and then starts it).
class ServerMenus final : public ManagerMenus {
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
  static EventGeneratorTimers timers;
  static AudioKeySounds keySounds;
  static WindowTable table(dataStorage(), graphicsRegistry());
  static WindowFactory factory(table, unitWindowClasses());
  static WindowTableStartup startup(table);
  static ScreenWindowMaker windows(factory);
  static StoredModes modes;
  static ServerMenus menus;
  table.setDefaults(unitDefaultConfiguration());
  factory.setPorts(unitScreenPorts());
  audio().addSettingsListener(&tellGroupManager);

  GroupManager& manager = groupManager();
  manager.setStartMode(Kernel::instance().startMode().testMode);
  GroupManager::Wiring wiring;
  wiring.timers = &timers;
  wiring.sounds = &keySounds;
  wiring.startup = &startup;
  wiring.windows = &windows;
  wiring.modes = &modes;
  wiring.menus = &menus;
  wiring.shell = &Kernel::instance().shell();
  groupManagerEntry(&wiring);
}

}  // namespace r50

#include "unit/UnitGroupManager.h"

#include <array>
#include <cstdint>

#include "graphics/Canvas.h"
#include "kernel/Kernel.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuServer.h"
#include "servers/ModeServer.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "services/EventGeneratorMessages.h"
#include "services/SoundProgram.h"
#include "storage/DataStorage.h"
#include "ui/WindowFactory.h"
#include "unit/WindowClasses.h"
#include "ui/WindowServices.h"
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
  // No menu server in this unit yet: MENU opens nothing.
  void openMenu(std::int32_t) override {}
};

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
  static EventGeneratorWindowServices windowServices;
  static WindowTable table;
  static WindowFactory factory(table, unitWindowClasses());
  static WindowTableStartup startup(table);
  static ScreenWindowMaker windows(factory);
  static StoredModes modes;
  static ServerMenus menus;
  table.setServices(&windowServices);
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

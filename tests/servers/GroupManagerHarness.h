#pragma once

// A group manager on the test's own thread, in virtual time: its timers are kept here and expire
// exactly when the device's would (whole 20 ms ticks), keys and requests go into its queue at
// given times, and its windows are small fakes that log every event they receive.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DeviceHeap.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "platform/LcdPanel.h"
#include "platform/Shell.h"
#include "servers/AudioPort.h"
#include "servers/BatteryPort.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "servers/MenuPort.h"
#include "servers/PaneElement.h"
#include "servers/TimerPort.h"
#include "servers/WindowTablePort.h"
#include "storage/DataStorage.h"

namespace r50::test {

// What happened, as "what@ms" lines.
struct EventLog {
  std::uint32_t now = 0;
  std::vector<std::string> lines;
  void add(const std::string& what) { lines.push_back(what + "@" + std::to_string(now)); }
  // The lines that start with `prefix`, prefix removed.
  std::vector<std::string> with(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
  }
};

// The event generator's timers in virtual time.
class VirtualTimers final : public TimerPort {
 public:
  class OneShot final : public Message {
   public:
    explicit OneShot(std::uint16_t t) : Message(25, 0), tag(t) {}
    std::uint16_t tag;
  };
  class Periodic final : public Message {
   public:
    Periodic() : Message(25, 1) {}
  };
  struct Timer {
    std::uint32_t due;
    std::uint32_t period;
    std::uint16_t tag;
    QueueId owner;
  };

  explicit VirtualTimers(EventLog& log) : log_(log) {}

  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override { return arm(ms, 0, tag, owner); }
  bool startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) override {
    return arm(std::max<std::uint32_t>(ms, 20), std::max<std::uint32_t>(ms, 20), tag, owner);
  }
  bool cancel(std::uint16_t tag, QueueId owner) override {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->tag == tag && it->owner == owner) {
        timers_.erase(it);
        return true;
      }
    }
    return false;
  }
  void stopAllTimers() override { timers_.clear(); }
  bool oneShotExpiry(const Message& message, std::uint16_t& tag) const override {
    const auto* expiry = dynamic_cast<const OneShot*>(&message);
    if (expiry != nullptr) tag = expiry->tag;
    return expiry != nullptr;
  }
  bool periodicExpiry(const Message& message) const override { return dynamic_cast<const Periodic*>(&message) != nullptr; }

  // The earliest timer due at `until` or before, taken out (a periodic one armed again).
  bool takeDue(std::uint32_t until, Timer& out) {
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->due <= until && (earliest == timers_.end() || it->due < earliest->due)) earliest = it;
    }
    if (earliest == timers_.end()) return false;
    out = *earliest;
    if (earliest->period != 0) {
      earliest->due += earliest->period / 20 * 20;
    } else {
      timers_.erase(earliest);
    }
    return true;
  }
  std::size_t armed() const { return timers_.size(); }

 private:
  bool arm(std::uint32_t ms, std::uint32_t period, std::uint16_t tag, QueueId owner) {
    if (timers_.size() >= 50) return false;
    // Counted in whole ticks from the last tick, as the event generator counts them.
    timers_.push_back({log_.now / 20 * 20 + ms / 20 * 20, period, tag, owner});
    return true;
  }
  EventLog& log_;
  std::vector<Timer> timers_;
};

// The battery watch, as the test sets it.
class FakeBattery final : public BatteryPort {
 public:
  bool batteryLow() override { return low; }
  bool low = false;
};

// The tone synthesiser: logs each sound played as "sound:<kind>", with " interrupting" when it
// was asked to replace a sound that plays (no key sound may).
class LoggingSounds final : public AudioPort {
 public:
  class Tones final : public AudioProgram {
   public:
    Tones(const ToneStep* first, int count) : steps(first, first + count) {}
    std::vector<ToneStep> steps;
  };

  explicit LoggingSounds(EventLog& log) : log_(log) {}
  AudioProgramHandle builtInSound(int, int) override { return {}; }
  AudioProgramHandle storedSound(const std::uint8_t*, std::size_t) override { return {}; }
  AudioProgramHandle tones(const ToneStep* steps, int count) override {
    return AudioProgramHandle(new Tones(steps, count));
  }
  std::int32_t play(const AudioProgramHandle& program, std::uint32_t mode) override {
    const auto* played = dynamic_cast<const Tones*>(program.get());
    if (played == nullptr) return kNoPlay;
    const std::vector<ToneStep>& steps = played->steps;
    std::string kind = "silent";
    if (steps.size() == 2 && steps[1].frequency == 2048) {
      kind = "click";
    } else if (steps.size() == 1 && steps[0].frequency == 384) {
      kind = "refusal";
    }
    log_.add("sound:" + kind + (mode == DoNotInterrupt ? "" : " interrupting"));
    return 0;
  }
  void stop(std::int32_t) override {}

 private:
  EventLog& log_;
};

class LoggingStartup final : public WindowTablePort {
 public:
  explicit LoggingStartup(EventLog& log) : log_(log) {}
  void providerPresent(std::uint32_t component) override {
    log_.add("provider:" + std::to_string(component));
    present_.push_back(component);
    // As the window table does once the store, the graphics and the manager are there.
    if (present_.size() == 3 && manager_ != nullptr) GroupManagerClient(*manager_).startInterface();
  }
  void writeDefaultConfiguration(bool rebuild) override { log_.add(rebuild ? "defaults:rebuild" : "defaults"); }
  const QueueId* manager_ = nullptr;

 private:
  EventLog& log_;
  std::vector<std::uint32_t> present_;
};

// The menu server as the manager sees it; the screens' side of the port does nothing here.
class LoggingMenus final : public MenuPort {
 public:
  explicit LoggingMenus(EventLog& log) : log_(log) {}
  void openMenu(std::int32_t, QueueId) override {}
  void closeMenus(QueueId) override { log_.add("menus:close"); }
  bool paneResize() const override { return false; }
  void setPaneResize(bool) override {}
  bool canResize(int, QueueId) const override { return false; }
  bool resizePanes(QueueId, int, int) override { return false; }
  void drawResizeArrows(bool, bool, int, int, int, int, Canvas&) const override {}
  void clearExtraItems() override { log_.add("menus:clear"); }
  void addExtraItem(const WindowIdentity& item, std::uint16_t tag) override {
    log_.add("menus:add " + std::to_string(item.id) + " " + std::to_string(tag));
  }

 private:
  EventLog& log_;
};

class RecordingShell final : public platform::Shell {
 public:
  explicit RecordingShell(EventLog& log) : log_(log) {}
  void requestExit() override { log_.add("exit"); }

 private:
  EventLog& log_;
};

class RecordingPanel final : public platform::LcdPanel {
 public:
  explicit RecordingPanel(EventLog& log) : log_(log) {}
  std::uint8_t* pixelBuffer() override { return pixels_; }
  void present(const std::uint8_t*) override { log_.add("present"); }
  void sync() override {}
  void setContrast(std::int16_t) override {}
  void setBrightness(std::int16_t) override {}
  void setBacklight(std::uint8_t on) override { light = on; }
  std::uint8_t light = 0;

 private:
  EventLog& log_;
  std::uint8_t pixels_[kFrameBytes] = {};
};

// How a fake window behaves.
struct FakeBehaviour {
  bool repeatArrows = false;  // asks for the arrows to repeat every 200 ms, as a form does
  bool chords = false;        // takes further keys while one is held
  bool covers = false;        // hides the panes under it
};

// A window that logs what it receives as "<id>:<event>".
class FakeWindow final : public ManagedWindow, public HeapObject {
 public:
  FakeWindow(EventLog& log, const WindowIdentity& identity, QueueId owner, FakeBehaviour behaviour)
      : log_(log), identity_(identity), owner_(owner), behaviour_(behaviour) {}
  void dispatch(std::uint32_t event) override {
    log_.add(std::to_string(identity_.id) + ":" + std::to_string(event));
    if (event != WindowEvent::Activate) return;
    GroupManagerClient manager(owner_, owner_);
    if (behaviour_.repeatArrows) {
      for (std::uint32_t key = KeyUp; key <= KeyRight; ++key) manager.setKeyRepeat(identity_, key, true, 200);
    }
    if (behaviour_.chords) manager.setChords(identity_, true);
  }
  WindowIdentity identity() const override { return identity_; }
  void deactivate() override { log_.add(std::to_string(identity_.id) + ":deactivate"); }
  bool coversScreen() const override { return behaviour_.covers; }

 private:
  EventLog& log_;
  WindowIdentity identity_;
  QueueId owner_;
  FakeBehaviour behaviour_;
};

// Makes a fake window for every identity but those of category 9.
class FakeFactory final : public WindowMaker {
 public:
  explicit FakeFactory(EventLog& log) : log_(log) {}
  std::uint32_t make(const WindowIdentity& identity, const WindowPlace&, QueueId owner,
                     SharedHandle<ManagedWindow>& window) override {
    if (identity.category == 9) return 4;
    const auto found = behaviours.find(identity.id);
    window = SharedHandle<ManagedWindow>(
        new FakeWindow(log_, identity, owner, found != behaviours.end() ? found->second : FakeBehaviour{}));
    ++made;
    return 0;
  }
  std::map<std::uint32_t, FakeBehaviour> behaviours;
  int made = 0;

 private:
  EventLog& log_;
};

// A key script step.
struct KeyStep {
  std::uint32_t atMs;
  bool press;
  KeyCode key;
};

// The manager with everything around it, on a fresh settings store.
class ManagerRig {
 public:
  ManagerRig()
      : timers(log), sounds(log), startup(log), menus(log), shell(log), panel(log), factory(log),
        registry(new GraphicsRegistry(&panel)), manager(new GroupManager), queue(new MessageQueue) {
    dataStorage().clear();
    manager->setPorts(ports());
    manager->start(*queue);
    managerQueue = queue->id();
    startup.manager_ = &managerQueue;
  }
  ~ManagerRig() {
    // The windows go before the log they write to.
    manager.reset();
    delete queue;
    dataStorage().clear();
  }

  // The fakes above, as the manager's ports.
  GroupManager::Ports ports() {
    GroupManager::Ports ports;
    ports.timers = &timers;
    ports.battery = &battery;
    ports.audio = &sounds;
    ports.windowTable = &startup;
    ports.menus = &menus;
    ports.windows = &factory;
    ports.shell = &shell;
    ports.graphics = registry.get();
    return ports;
  }

  // A stored page: mode `mode`, page `page`, its panes.
  static void storePage(int mode, int page, const std::vector<PaneElement>& panes) {
    dataStorage().removeItem(mode, page);
    for (const PaneElement& pane : panes) dataStorage().addElement(mode, page, pane.encode());
  }
  static PaneElement pane(std::uint32_t id, std::uint16_t x = 0, std::uint16_t y = 0, std::uint16_t w = 320,
                          std::uint16_t h = 320, std::uint32_t category = 0) {
    PaneElement p;
    p.identity = {category, 8, id};
    p.x = x;
    p.y = y;
    p.width = w;
    p.height = h;
    return p;
  }
  // The sonar mode (group 3) with one chart page.
  static void storeSonarMode(std::uint32_t chartId = 1001) {
    dataStorage().setGroupName(3, String("Sonar"));
    dataStorage().setGroupAttribute(3, 10);
    storePage(3, 0, {pane(chartId)});
  }

  void send(Message* message) { queueDirectory().send(managerQueue, SharedHandle<Message>(message), 0); }
  GroupManagerClient sender() { return GroupManagerClient(managerQueue); }
  void notify(std::uint32_t component) {
    send(new ProviderNotification(component, QueueId{1, 0}, {1, 0, 0}));
    pump();
  }
  // The servers the interface needs are announced, and the interface starts.
  void startInterface() {
    notify(DataStorageId);
    notify(MenuServerId);
    notify(ModeServerId);
    pump();
  }

  void pump() {
    while (manager->runOnce()) {
    }
  }
  // Runs the manager's timers until `ms`.
  void runUntil(std::uint32_t ms) {
    VirtualTimers::Timer due{};
    while (timers.takeDue(ms, due)) {
      log.now = std::max(log.now, due.due);
      if (due.period != 0) {
        queueDirectory().send(due.owner, SharedHandle<Message>(new VirtualTimers::Periodic), 0);
      } else {
        queueDirectory().send(due.owner, SharedHandle<Message>(new VirtualTimers::OneShot(due.tag)), 0);
      }
      pump();
    }
    log.now = std::max(log.now, ms);
    pump();
  }
  void key(bool press, KeyCode key) {
    send(new KeyMessage(press ? KeyServer::kKeyDown : KeyServer::kKeyUp, 0, key));
    pump();
  }
  // Plays a script from the current time on; times count from the start.
  void play(const std::vector<KeyStep>& script) {
    const std::uint32_t start = log.now;
    for (const KeyStep& step : script) {
      runUntil(start + step.atMs);
      key(step.press, step.key);
    }
  }

  EventLog log;
  VirtualTimers timers;
  FakeBattery battery;
  LoggingSounds sounds;
  LoggingStartup startup;
  LoggingMenus menus;
  RecordingShell shell;
  RecordingPanel panel;
  FakeFactory factory;
  std::unique_ptr<GraphicsRegistry> registry;
  std::unique_ptr<GroupManager> manager;
  MessageQueue* queue;
  QueueId managerQueue;
};

}  // namespace r50::test

#pragma once

#include <cstdint>

#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"
#include "graphics/Surface.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "kernel/StartMode.h"
#include "servers/DisplayClient.h"
#include "servers/GroupManagerTimers.h"
#include "servers/KeyInterpreter.h"
#include "servers/KeySounds.h"
#include "servers/OverlayStack.h"
#include "servers/PageMenu.h"
#include "servers/PaneGroup.h"
#include "servers/PaneSelection.h"
#include "servers/ScreenComposer.h"
#include "servers/WindowRecord.h"
#include "storage/SettingsRecords.h"

namespace r50 {

class AudioPort;
class BatteryPort;
class DataStorage;
class GraphicsRegistry;
class MenuPort;
class MessageQueue;
class ModeServer;
class TimerPort;
class WindowTablePort;
namespace platform {
class Shell;
}

// The unit's window manager (the `GroupManager` task, priority 100, component 11). The screen
// shows a group of panes, the windows of the current page side by side, and above them a stack
// of overlays (menus, dialogs, message boxes, alarm pop-ups). The manager handles the requests
// windows, menus and servers post to its queue and ties together the parts that do the work:
// the panes (PaneGroup) and their selection (PaneSelection), the overlays (OverlayStack), the
// page menu (PageMenu), the meaning of the keys (KeyInterpreter), the composition of the screen
// (ScreenComposer) on the display (DisplayClient); and it starts and powers off the interface.
// Windows are reached only through their message entry; they answer with requests.
//
// All state belongs to the manager's task: other tasks reach it only through requests, so no
// lock is taken here, and windows are called with nothing held.
class GroupManager : private KeyInterpreter::Windows {
 public:
  // A pane or an overlay, as inspection sees it.
  using WindowRecord = r50::WindowRecord;

  static constexpr int kMaxPanes = PaneGroup::kMaxPanes;
  static constexpr int kMaxOverlays = OverlayStack::kMaxOverlays;
  static constexpr std::uint32_t kTickPeriodMs = 1000;

  // Settings records the manager reads: the sound settings (the key click switch is byte 0, the
  // refusal switch byte 1), the language (u32) and the popup help switch (u8, default on).
  static constexpr int kSoundRecord = SettingsRecord::Sound;
  static constexpr int kLanguageRecord = SettingsRecord::Language;
  static constexpr int kPopupHelpRecord = SettingsRecord::PopupHelp;

  // The services the manager uses. A port left null is a service the unit does not have (yet),
  // and the manager does without it.
  struct Ports {
    // The unit's timers (the event generator's) and its battery watch.
    TimerPort* timers = nullptr;
    BatteryPort* battery = nullptr;
    // The tone synthesiser, for the key click and the refusal.
    AudioPort* audio = nullptr;
    // The window table, for the interface start-up, and the maker of the windows.
    WindowTablePort* windowTable = nullptr;
    WindowMaker* windows = nullptr;
    // The menu server and the mode server, which builds its catalogue at start-up.
    MenuPort* menus = nullptr;
    ModeServer* modes = nullptr;
    // Ends the program at the power-off.
    platform::Shell* shell = nullptr;
    // Null: the device's own.
    DataStorage* store = nullptr;
    GraphicsRegistry* graphics = nullptr;
  };

  GroupManager() = default;
  GroupManager(const GroupManager&) = delete;
  GroupManager& operator=(const GroupManager&) = delete;

  // Before the task starts.
  void setPorts(const Ports& ports);
  // The factory test mode the command line chose (a StartMode testMode).
  void setStartMode(std::int32_t mode) { startMode_ = mode; }

  // The task's start: its queue, and the provider notifications it subscribes to (the store, the
  // key server, the mode and menu servers and the event generator).
  void start(MessageQueue& queue);
  // One turn of the receive loop: handles the next queued message, or runs the idle step when
  // none waits. False when there was nothing to do (the task then waits for a message).
  bool runOnce();
  // The task's loop, for ever.
  [[noreturn]] void run();

  // ---- For the window factory and for inspection ----
  QueueId ownQueue() const { return ownQueue_; }
  // The screen Surface windows paint into (empty until the interface has started).
  const SurfaceHandle& screen() const { return display_.screen(); }
  bool started() const { return started_; }
  std::int16_t paneCount() const { return panes_.count(); }
  std::int16_t overlayCount() const { return overlays_.count(); }
  const WindowRecord& pane(int index) const { return panes_.at(index); }
  const WindowRecord& overlay(int index) const { return overlays_.at(index); }
  std::int16_t selectedPane() const { return panes_.selected(); }
  bool selecting() const override { return selection_.active(); }
  std::int32_t layoutMode() const { return panes_.mode(); }
  std::int32_t layoutPage() const { return panes_.page(); }
  std::uint32_t language() const { return language_; }
  std::uint32_t compositions() const { return composer_.compositions(); }
  std::int32_t redrawMode() const { return composer_.mode(); }
  bool redrawRequested() const { return composer_.requested(); }
  bool keyClickOn() const { return sounds_.clickOn(); }
  bool refusalOn() const { return sounds_.refusalOn(); }
  bool popupHelpOn() const { return keys_.popupHelpOn(); }
  // Whether a key is down as far as the manager knows.
  bool anyKeyDown() const { return keys_.anyKeyDown(); }
  // Overlays put on the screen since the manager started.
  std::uint32_t overlaysOpened() const { return overlays_.opened(); }

 private:
  void connectParts();
  void handle(const SharedHandle<Message>& message);
  void timerMessage(const SharedHandle<Message>& message);
  bool idleStep();
  void takeQueuedKey();
  void timerExpired(std::uint16_t tag);

  // Requests.
  void handleRequest(const Message& message);
  bool windowRequest(const Message& message);
  void interfaceRequest(const Message& message);
  WindowRecord* findWindow(const WindowIdentity& identity);
  void setKeyRepeat(const WindowIdentity& identity, std::uint32_t key, bool enabled, std::uint32_t intervalMs);
  void windowChanged(const ManagedWindow* window);

  // Providers, start-up, settings, power-off.
  void providerNotified(std::uint32_t component, QueueId provider);
  void tryStartup();
  void startup();
  void showStartPage();
  void loadSettings();
  void setLanguage(std::uint32_t language);
  void refreshAll();
  void shutdown();

  // Pages and windows.
  void setLayout(std::int32_t mode, std::int32_t page);
  void openWindow(const WindowIdentity& identity);
  void closeWindow(const WindowIdentity& identity);
  void closeAllWindows(bool keepArrowsOnly);
  void selectPanes(PaneGroup::Choice choice, const ManagedWindow* window);
  void afterSelection(PaneSelection::Outcome outcome);
  void compose();

  // Where the keys go.
  bool anyShown() const override;
  const WindowRecord* keyTarget(std::uint32_t code) override;
  void sendKey(std::uint32_t code) override;
  bool factoryTestShown() const override;

  Ports ports_;
  MessageQueue* queue_ = nullptr;
  QueueId ownQueue_ = QueueId::none();
  std::int32_t startMode_ = StartMode::Normal;
  std::uint32_t language_ = 0;

  bool startRequested_ = false;
  bool modeServerPresent_ = false;
  bool storePresent_ = false;
  bool providersTold_ = false;
  bool started_ = false;

  DisplayClient display_;
  GroupManagerTimers timers_;
  KeySounds sounds_;
  PaneGroup panes_;
  OverlayStack overlays_{display_};
  PageMenu pageMenu_{panes_};
  ScreenComposer composer_{panes_, overlays_, display_, timers_, pageMenu_};
  PaneSelection selection_{panes_, pageMenu_, composer_, timers_, sounds_};
  KeyInterpreter keys_{*this, timers_, sounds_, display_, composer_};
  // Keys and key timer expiries, worked off one per idle step once no request waits.
  HandleList<Message> keyFifo_;
};

// The unit's one group manager.
GroupManager& groupManager();

// The `GroupManager` row of the task table: the argument is the GroupManager::Ports to use.
void groupManagerEntry(void* ports);

}  // namespace r50

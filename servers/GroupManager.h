#pragma once

#include <array>
#include <cstdint>

#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"
#include "graphics/Surface.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "servers/GroupManagerPorts.h"
#include "servers/KeyCode.h"
#include "servers/KeyMap.h"
#include "servers/ManagedWindow.h"
#include "servers/WindowIdentity.h"
#include "storage/SettingsRecords.h"

namespace r50 {

class DataStorage;
class GraphicsRegistry;
class MessageQueue;
namespace platform {
class Shell;
}

// The unit's window manager (the `GroupManager` task, priority 100, component 11). The screen
// shows a group of panes, the windows of the current page side by side, and above them a stack
// of overlays (menus, dialogs, message boxes, alarm pop-ups). The manager keeps both, gives the
// keys their meaning and routes them to the right window, has every visible window paint itself
// into the one screen Surface and presents it, keeps the LCD light around alarm pop-ups, and
// starts and powers off the interface. Windows are reached only through their message entry;
// they answer with requests to the manager's queue.
//
// All state belongs to the manager's task: other tasks reach it only through requests, so no
// lock is taken here, and windows are called with nothing held.
class GroupManager {
 public:
  static constexpr int kMaxPanes = 30;
  static constexpr int kMaxOverlays = 15;
  static constexpr std::uint16_t kNoTimer = 0xFFFF;
  static constexpr std::int16_t kScreenSize = 320;
  // The white of the LCD, which a pane without a window shows.
  static constexpr std::uint8_t kBlankPixel = 15;

  // Key timing, in ms.
  static constexpr std::uint32_t kRepeatDelayMs = 500;
  static constexpr std::uint32_t kHoldMs = 300;
  static constexpr std::uint32_t kPowerHoldMs = 1000;
  static constexpr std::uint32_t kInactivityMs = 3000;
  static constexpr std::uint32_t kBlinkMs = 500;
  static constexpr std::uint32_t kCoalesceMs = 200;
  static constexpr std::uint32_t kTickPeriodMs = 1000;

  // Settings records the manager reads: the sound settings (the key click switch is byte 0, the
  // refusal switch byte 1), the language (u32) and the popup help switch (u8, default on).
  static constexpr int kSoundRecord = SettingsRecord::Sound;
  static constexpr int kLanguageRecord = SettingsRecord::Language;
  static constexpr int kPopupHelpRecord = SettingsRecord::PopupHelp;

  // The item of the page menu the manager adds when a pane can be customized.
  static constexpr WindowIdentity kCustomizeItem{4, 8, 7};
  static constexpr std::uint16_t kCustomizeTag = 0x7FFF;
  static constexpr WindowIdentity kCustomizeDialog{1, 8, 7};

  struct Wiring {
    ManagerTimers* timers = nullptr;
    KeySoundPlayer* sounds = nullptr;
    InterfaceStartup* startup = nullptr;
    ManagerMenus* menus = nullptr;
    ManagerModes* modes = nullptr;
    WindowMaker* windows = nullptr;
    platform::Shell* shell = nullptr;
    // Null: the device's own.
    DataStorage* store = nullptr;
    GraphicsRegistry* graphics = nullptr;
  };

  // A held key's repeat, as a window asked for it.
  struct KeyRepeat {
    bool present = false;
    bool enabled = false;
    std::uint32_t intervalMs = 0;
  };

  // A pane or an overlay.
  struct WindowRecord {
    SharedHandle<ManagedWindow> window;
    WindowIdentity identity;
    std::int16_t x = 0, y = 0, width = kScreenSize, height = kScreenSize;
    std::uint16_t value = 0;
    bool selectable = false;
    bool customizable = false;
    bool empty = true;
    bool takesKeys = false;
    bool dirty = false;
    bool takesChords = false;
    bool covers = false;
    bool shown = false;
    std::array<KeyRepeat, kKeyMapRows> repeats{};
  };

  GroupManager();
  GroupManager(const GroupManager&) = delete;
  GroupManager& operator=(const GroupManager&) = delete;

  // Before the task starts.
  void wire(const Wiring& wiring);
  // The factory test mode the command line chose (0 normal, 1 TEST, 2 LCDTEST, 3 TUNINGTEST).
  void setStartMode(std::int32_t mode) { startMode_ = mode; }

  // The task's start: its queue, and the provider notifications it subscribes to (the store, the
  // key server, the mode and menu servers and the event generator).
  void start(MessageQueue& queue);
  // One turn of the receive loop: handles the next queued message, or runs the idle step when
  // none waits. False when there was nothing to do (the task then waits for a message).
  bool runOnce();
  // The task's loop, for ever.
  [[noreturn]] void run();

  void handle(const SharedHandle<Message>& message);
  // Composes the screen when a redraw is due, handles one queued key or timer expiry, runs the
  // power-off after PWR was held. False when it did nothing.
  bool idleStep();

  // ---- For the window factory and for inspection ----
  QueueId ownQueue() const { return ownQueue_; }
  // The screen Surface windows paint into (empty until the interface has started).
  const SurfaceHandle& screen() const { return screen_; }
  bool started() const { return started_; }
  std::int16_t paneCount() const { return paneCount_; }
  std::int16_t overlayCount() const { return overlayCount_; }
  const WindowRecord& pane(int index) const { return panes_[static_cast<std::size_t>(index)]; }
  const WindowRecord& overlay(int index) const { return overlays_[static_cast<std::size_t>(index)]; }
  std::int16_t selectedPane() const { return selected_; }
  bool selecting() const { return selectMode_ != SelectNone; }
  std::int32_t layoutMode() const { return modeId_; }
  std::int32_t layoutPage() const { return pageId_; }
  std::uint32_t language() const { return language_; }
  std::uint32_t compositions() const { return compositions_; }
  std::int32_t redrawMode() const { return redrawMode_; }
  bool redrawRequested() const { return requested_; }
  bool keyClickOn() const { return clickOn_; }
  bool refusalOn() const { return refusalOn_; }
  bool popupHelpOn() const { return inactivityOption_; }
  // Whether a key is down as far as the manager knows.
  bool anyKeyDown() const { return anyKeyPressed(); }
  // Overlays put on the screen since the manager started.
  std::uint32_t overlaysOpened() const { return overlaysOpened_; }

  // Delivers a window code as a key (the SendKey request).
  void sendKey(std::uint32_t code);
  // Composes the screen now (normally the idle step decides when).
  void compose();

 private:
  enum Timer : int { RepeatTimer, InactivityTimer, PowerTimer, ZoomInHoldTimer, ZoomOutHoldTimer, BlinkTimer,
                     CoalesceTimer, kTimerKinds };
  enum SelectMode : std::uint8_t { SelectNone = 0, SelectPanes = 8, SelectToCustomize = 9 };

  DataStorage& store() const;
  GraphicsRegistry& graphics() const;

  // GroupManager.cpp: messages, providers, start-up, settings, power-off.
  void handleRequest(const Message& message);
  void providerNotified(std::uint32_t component, QueueId provider);
  void tryStartup();
  void startup();
  void loadSettings();
  void reapplyDisplaySettings();
  void setLanguage(std::uint32_t language);
  void refreshAll();
  void shutdown();
  void storedLayout(std::int32_t& mode, std::int32_t& page) const;

  // GroupManagerKeys.cpp: the key half.
  void keyPressed(KeyCode key);
  void keyReleased(KeyCode key);
  void dispatchKey(KeyCode key, bool held);
  void timerExpired(std::uint16_t tag);
  void repeatExpired();
  void stepBacklight();
  bool anyKeyPressed() const;
  bool isPressed(KeyCode key) const { return pressed_[static_cast<std::size_t>(keyMapRow(key))]; }
  const KeyRepeat* repeatOf(const WindowRecord* target, int row) const;
  void startTimer(Timer timer, std::uint32_t ms);
  void cancelTimer(Timer timer);
  void playKeyClick();
  void playRefusal();

  // GroupManagerWindows.cpp: layouts, overlays, key targets, delivery.
  void setLayout(std::int32_t mode, std::int32_t page);
  void openWindow(const WindowIdentity& identity);
  void windowOpened(const WindowIdentity& identity, const SharedHandle<ManagedWindow>& window, bool covers);
  bool placeOverlay(WindowRecord&& record);
  void closeWindow(const WindowIdentity& identity);
  void closeAllWindows(bool keepCategory3);
  void closePanes();
  void retire(WindowRecord& record);
  WindowRecord* findRecord(const WindowIdentity& identity, bool panesFirst);
  WindowRecord* findOverlay(const WindowIdentity& identity);
  WindowRecord* keyTarget(std::uint32_t code);
  bool anyWindowShown() const;
  void deliver(std::uint32_t event, const WindowRecord* record);
  SharedHandle<ManagedWindow> makeWindow(const WindowIdentity& identity, const WindowRecord& place);
  void storeSelection();

  // GroupManagerScreen.cpp: redraws and composition.
  void requestRedraw(std::uint32_t reason);
  void resetRedraw();
  void clearArea(const WindowRecord& record);
  void drawLowBattery();

  // GroupManagerPanes.cpp: pane selection, the next pane, the page menu.
  void selectPanes(SelectMode mode, const ManagedWindow* window);
  void selectionKey(std::uint32_t code);
  void selectionCallback(std::uint32_t code);
  void leaveSelection();
  bool moveSelection(int dx, int dy);
  bool qualifies(const WindowRecord& pane, SelectMode mode) const;
  void nextPane();
  void rebuildPageMenu();

  Wiring wiring_;
  MessageQueue* queue_ = nullptr;
  QueueId ownQueue_ = QueueId::none();
  std::int32_t startMode_ = 0;
  std::uint32_t language_ = 0;
  std::int32_t modeId_ = -1;
  std::int32_t pageId_ = -1;

  std::array<WindowRecord, kMaxPanes> panes_{};
  std::int16_t paneCount_ = 0;
  std::array<WindowRecord, kMaxOverlays> overlays_{};
  std::int16_t overlayCount_ = 0;
  std::uint32_t overlaysOpened_ = 0;
  std::int16_t selected_ = -1;
  SelectMode selectMode_ = SelectNone;
  std::int16_t rememberedSelection_ = -1;
  bool blinkOn_ = false;

  bool displayClient_ = false;
  bool menuClient_ = false;
  SurfaceHandle screen_;
  std::uint8_t lightBeforeAlarm_ = 0;
  bool settingsChanged_ = false;

  bool full_ = false;
  bool requested_ = false;
  std::int32_t redrawMode_ = 0;
  std::uint32_t compositions_ = 0;

  bool startRequested_ = false;
  bool modeServerPresent_ = false;
  bool storePresent_ = false;
  bool providersTold_ = false;
  bool started_ = false;

  // Key state.
  std::array<bool, kKeyMapRows> pressed_{};
  KeyCode firstKey_ = KeyUp;
  bool repeatArmed_ = false;
  std::uint32_t repeatIntervalMs_ = kRepeatDelayMs;
  bool comboActive_ = false;
  bool powerHeld_ = false;
  bool powerReleaseSwallowed_ = false;
  bool inactive_ = false;
  bool inactivityOption_ = true;
  bool clickOn_ = true;
  bool refusalOn_ = true;
  std::uint32_t soundSecondWord_ = 0;
  std::array<std::uint16_t, kTimerKinds> timerIds_{};
  std::uint16_t nextTimerId_ = 0;
  std::uint16_t tickTimerId_ = kNoTimer;
  HandleList<Message> keyFifo_;
};

// The unit's one group manager.
GroupManager& groupManager();

// The `GroupManager` row of the task table: the argument is the GroupManager::Wiring to use.
void groupManagerEntry(void* wiring);

}  // namespace r50

#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "foundation/SubscriberList.h"
#include "kernel/ComponentClient.h"
#include "kernel/Message.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/TimerPort.h"
#include "services/AutoRangeTable.h"
#include "services/DemoNotice.h"
#include "services/EventGeneratorMessages.h"
#include "services/EventSubscriber.h"
#include "services/EventsPort.h"
#include "services/WatcherSettings.h"
#include "sonar/SonarMessages.h"
#include "storage/DataLinkReceiver.h"

namespace r50 {

// The event generator: the unit's timers and its event bus. One object for the whole run, served
// by the `EventGenerator` task (priority 140, component 25), which the tick thread sends its 20 ms
// tick. It offers
// - timers of 20 ms resolution to any server: one-shot and periodic, answered by messages to the
//   owner's queue;
// - an event bus: windows subscribe (EventSubscriber) to event numbers; when an event fires every
//   window that wants it is notified and each group manager queue serving such a window gets one
//   RequestRedraw;
// - the blink phase (800 ms on, 400 ms off), the processor-load estimate that thins the screen
//   updates while the device is busy, the per-second duties and the latest sonar values;
// - the sonar watchers (EventGeneratorWatchers.cpp): the depth alarms with 2 ft of hysteresis,
//   the zone alarm, the automatic range, the trip distance, the settings they use (alarms,
//   offsets, trip, demo mode) and the demo mode's notice, layouts and restart.
//
// Lock order: a window's lock, then this object's mutex, then the sonar engine's, Alarms, Audio,
// the kernel lock. Nothing here fires an event, calls a window or calls another server while
// holding the mutex: the work is collected under it, the mutex is released, then it is done.
class EventGenerator : public HeapObject, public TimerPort, public EventsPort {
 public:
  static constexpr std::int16_t kTimerCapacity = 50;
  static constexpr std::int16_t kMaxSubscribers = 45;
  // How long a message from here may wait for room in the receiver's queue.
  static constexpr std::int32_t kSendTimeoutMs = 12000;
  static constexpr std::uint32_t kTickMs = 20;
  // Blink: on for 40 ticks, off for 20.
  static constexpr std::uint16_t kBlinkOnTicks = 40;
  static constexpr std::uint16_t kBlinkOffTicks = 20;
  // The load estimate is checked every second tick; at kLoadHigh and above the device counts as
  // loaded and every second screen update and ping update is thinned out.
  static constexpr std::uint8_t kLoadCheckTicks = 2;
  static constexpr std::int32_t kLoadHigh = 40;
  static constexpr std::int32_t kLoadMax = 80;
  static constexpr std::uint32_t kTicksPerSecond = 50;

  // The one sound program played once both the settings store and the audio component are
  // known: an envelope command alone, which sets the envelope of every later program that has
  // none of its own.
  struct StartupEnvelope {
    std::uint16_t attackMs = 20;
    std::int16_t peak = 1024;
    std::uint16_t decayMs = 20;
    std::int16_t sustain = 512;
    std::uint16_t releaseMs = 100;
  };
  // Plays that program on the audio component. Handed over by the unit's wiring.
  using EnvelopePlayer = void (*)(const StartupEnvelope& envelope);
  // The supply voltage in hundredths of a volt, as the Tests server measures it. Handed over by
  // the unit's wiring; without it the voltage stays 0.
  using VoltageSource = std::int32_t (*)();

  EventGenerator();
  ~EventGenerator();
  EventGenerator(const EventGenerator&) = delete;
  EventGenerator& operator=(const EventGenerator&) = delete;

  // ---- The task -------------------------------------------------------------------------------
  // The task's start: its own queue, and the provider subscriptions of the start-up
  // coordination (Audio, DataStorage, Graphics, Sonar and its own component).
  void start(QueueId ownQueue);
  // The task's dispatch of one received message. Messages of other protocols, unknown codes and
  // messages whose class does not match their code are dropped unread.
  void handle(const SharedHandle<Message>& message);
  QueueId ownQueue();

  // ---- Timers (any task) ----------------------------------------------------------------------
  // A one-shot timer due at tick count + ms / 20: on expiry `owner` receives TimerExpiryMessage
  // (component 25, code 0, the tag) and the timer is gone. 0 ms expires on the next tick. False
  // when 50 timers are armed: that timer never fires.
  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override;
  // A periodic timer of period max(ms, 20): due at tick count + period / 20, and on every expiry
  // `owner` receives PeriodicExpiryMessage (code 1, the period and the tag) and the timer is
  // armed again at tick count + period / 20. False when 50 timers are armed.
  bool startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) override;
  // Removes the first timer of that tag and owner; false when there is none.
  bool cancel(std::uint16_t tag, QueueId owner) override;
  // Removes every timer (the power-off sequence).
  void stopAllTimers() override;
  // Whether a message an owner received is one of these expiries (and its tag).
  bool oneShotExpiry(const Message& message, std::uint16_t& tag) const override;
  bool periodicExpiry(const Message& message) const override;
  std::int16_t timerCount();

  // ---- Event bus (any task) -------------------------------------------------------------------
  // Adds a window to the subscribers; false (and nothing changes) when it is subscribed already or
  // 45 are. The window is held by a counted handle until it unsubscribes.
  bool subscribe(EventSubscriber& window) override;
  // Removes it (the last subscriber takes its place); false when it was not subscribed.
  bool unsubscribe(EventSubscriber& window) override;
  std::int16_t subscriberCount();
  // Fires `event` on the calling task: notifies every subscribed window that wants it and sends
  // each group manager queue serving one of them one RequestRedraw. Takes the mutex only to copy
  // the subscribers, so it must not be called with the mutex held. Other tasks normally fire
  // through EventGeneratorClient, so that the windows are notified on this task.
  void fire(std::uint32_t event);
  // The delivery mode of an event, sent as the reason of its RequestRedraw: 1 for a ping,
  // 0 for EventRedrawAtOnce, 2 for every other.
  static std::uint32_t deliveryMode(std::uint32_t event);
  // The windows' timer: a one-shot timer of this task's own, whose expiry fires event 0
  // (EventOwnTimer) to the windows that want it.
  void startWindowTimer(std::uint32_t ms, std::uint16_t tag) override;
  void cancelWindowTimer(std::uint16_t tag) override;

  // ---- Wiring (also before the device starts) -------------------------------------------------
  void setEnvelopePlayer(EnvelopePlayer play) { envelopePlayer_.store(play); }
  void setVoltageSource(VoltageSource source) { voltageSource_.store(source); }

  // ---- State for the pages (read a series of values under lock()) ----------------------------
  Mutex& lock() { return mutex_; }
  std::uint32_t tickCount();
  bool blinkOn();
  std::int32_t loadEstimate();
  // Hundredths of a volt, copied once a second.
  std::int32_t voltage();
  // The latest sonar values: depth (feet) as reported, the three further values (the first is the
  // water temperature), the boat speed and the sensitivity in percent.
  SensorValue primaryDepth();
  SensorValue secondaryDepth();
  std::array<SensorValue, 3> triple();
  SensorValue speed();
  std::uint16_t sensitivity();
  // The latest ColumnData record, or null.
  SharedHandle<ColumnDataMessage> latestColumn() override;
  // Lets go of the records it keeps (the software update screen frees what it can).
  void releaseKeptRecords() override;
  // The values the pages show, read together.
  SensorReadings readings() override;
  // The battery is never low on the emulated unit.
  bool batteryLow() { return false; }
  // Set when a computer has announced itself on the data port.
  void setConnected(bool connected);
  bool connected();

  // ---- Data port (EventGeneratorDataLink.cpp) -------------------------------------------------
  // The port the data link listens on, and its rate after every (re)opening.
  static constexpr std::uint16_t kDataPort = 1;
  static constexpr std::uint32_t kDataPortBaud = 115200;
  // Whether a data block is being received (from its header until the tick has dealt with it).
  bool dataBlockInProgress();
  // How the loading of a data block stands, for the software update screen.
  UpdateStatus updateStatus() override;
  DataLinkReceiver::Counts dataLinkCounts();
  // The data port's receive callback: runs inside the interrupt bracket, so it takes only the
  // kernel lock. `context` is the event generator.
  static void receiveData(const SharedArray<std::uint8_t>& data, std::int32_t count, void* context);
  // Which of the start-up steps have run (for inspection).
  struct StartupSteps {
    bool settingsRead = false;
    bool envelopePlayed = false;
    bool watcherSettingsApplied = false;
    bool sonarLinked = false;
  };
  StartupSteps startupSteps();

  // ---- Sonar watchers' settings (any task; EventGeneratorWatchers.cpp) ------------------------
  // Each reader falls back to the default and writes it when the record is missing or short.
  AlarmSettings getAlarmSettings();
  // Stores record 9, hands the fish alarm flag to the sonar engine and takes the record over; a
  // depth alarm that is switched off stops counting as active (the alarm itself is not cleared).
  void setAlarmSettings(const AlarmSettings& settings);
  OffsetSettings getOffsetSettings();
  // Stores record 10 and takes over the keel offset and the speed calibration, then applies the
  // depth display.
  void setOffsetSettings(const OffsetSettings& settings);
  // Hands the sonar engine the keel offset and the depth unit of the units record, so that the
  // fish depths on the chart read as its scale does. setOffsetSettings() calls it (start-up
  // included); whoever stores a new units record calls it afterwards.
  void applyDepthDisplay();
  std::uint8_t getDemoMode();
  // Stores record 85 and applies it. Switching demo mode off switches the sonar simulator off,
  // writes the default range, raises the sensitivity by 2 and asks the group manager to refresh.
  void setDemoMode(std::uint8_t on);
  // The trip distance back to 0 (record 13).
  void resetTrip();
  // Reads the alarm, offset and sound settings and sets them again, then has the sonar engine
  // do the same with its own (start-up, and Reset Options after the records were removed).
  void reloadSettings();

  // ---- Sonar watchers' state (any task) -------------------------------------------------------
  // The reported depth plus the keel offset.
  SensorValue adjustedDepth();
  SensorValue adjustedSecondaryDepth();
  // The speed with the calibration applied, in knots.
  SensorValue calibratedSpeed();
  // Nautical miles since the last reset.
  double tripDistance();
  struct DepthAlarmState {
    bool shallow = false;
    bool deep = false;
  };
  DepthAlarmState depthAlarms();
  DemoNotice& demoNotice() { return demoNotice_; }
  const AutoRangeTable& autoRangeTable() const { return autoRange_; }

 private:
  // A timer in the timer table: its period (0 for a one-shot) and the tick it is due at.
  struct Timer : HeapObject {
    Timer(std::uint32_t periodMs, std::uint32_t dueTick) : period(periodMs), due(dueTick) {}
    std::uint32_t period;
    std::uint32_t due;
  };
  // A timer expiry waiting to be sent once the mutex is released.
  struct Expiry {
    QueueId owner;
    std::uint16_t tag;
    std::uint32_t period;
  };
  struct Provider {
    std::uint32_t component;
    bool known = false;
  };

  bool startTimer(std::uint32_t period, std::uint32_t ms, std::uint16_t tag, QueueId owner);
  // Due when the tick count has reached `due`, across the wrap of the count.
  static bool isDue(std::uint32_t due, std::uint32_t now);

  // Message handlers.
  void tick();
  void providerKnown(std::uint32_t component);
  void pingDone();
  void depthUpdate(const DepthUpdateMessage& message);
  void tripleUpdate(const TripleUpdateMessage& message);
  void valueUpdate(const ValueUpdateMessage& message);
  void columnData(const SharedHandle<Message>& message);
  void sensitivityUpdate(const SensitivityUpdateMessage& message);

  // Tick steps under the mutex; each returns what must be done after it is released.
  std::int16_t collectDueTimers(std::array<Expiry, kTimerCapacity>& due);
  bool advanceBlink();
  bool advanceSecond();
  bool advanceLoad();

  void sendExpiries(const std::array<Expiry, kTimerCapacity>& due, std::int16_t count);
  void linkSonar();
  // Closes the data port, opens it again at 115200 baud and starts the link afresh.
  void reopenDataPort();
  // Tick step 0: the start of a data block, and the check of a complete one.
  void serviceDataLink();

  // Sonar watchers (EventGeneratorWatchers.cpp); called with the mutex released.
  void readStoredWatcherState();
  void applyWatcherSettings();
  void watchDepth(const DepthUpdateMessage& message);
  void runAutoRange(float depthFeet);
  void watchZone(const ColumnDataMessage& column);
  void integrateSpeed(const ValueUpdateMessage& message);
  void runDemoNotice();
  void demoRestart();
  bool graphicsKnown();

  Mutex mutex_;
  QueueId ownQueue_ = QueueId::none();
  std::uint32_t tickCount_ = 0;
  SubscriberList<Timer> timers_;
  std::array<SharedHandle<EventSubscriber>, kMaxSubscribers> subscribers_;
  std::int16_t subscriberCount_ = 0;

  bool blinkOn_ = false;
  std::uint16_t blinkTicksLeft_ = kBlinkOffTicks;
  std::int32_t load_ = 0;
  std::uint8_t loadTicksLeft_ = kLoadCheckTicks;
  bool screenUpdateThinned_ = false;
  bool pingThinned_ = false;
  std::uint32_t secondTicksLeft_ = kTicksPerSecond;
  std::int32_t voltage_ = 0;

  std::array<Provider, 5> providers_;
  StartupSteps steps_;
  std::atomic<EnvelopePlayer> envelopePlayer_{nullptr};
  std::atomic<VoltageSource> voltageSource_{nullptr};

  SensorValue primaryDepth_;
  SensorValue secondaryDepth_;
  std::uint8_t primaryIsFrequency0_ = 1;
  std::array<SensorValue, 3> triple_{};
  SensorValue speed_;
  std::uint16_t sensitivity_ = 0;
  SharedHandle<ColumnDataMessage> latestColumn_;
  // Set from the data port's callback, inside the interrupt bracket.
  std::atomic<bool> connected_{false};
  // The data link's receive side. Under the kernel lock, not the mutex: the receive callback
  // runs inside the interrupt bracket.
  DataLinkReceiver dataLink_;

  // Sonar watchers.
  AlarmSettings alarmSettings_;
  OffsetSettings offsets_;
  bool shallowActive_ = false;
  bool deepActive_ = false;
  SensorValue adjustedPrimary_;
  SensorValue adjustedSecondary_;
  SensorValue calibratedSpeed_;
  // The device clock at the last valid speed report, and whether there was one since the timing
  // (re)started: the virtual clock starts at 0, so 0 cannot mean "none".
  std::uint32_t lastSpeedMs_ = 0;
  bool speedTimed_ = false;
  double tripDistance_ = 0.0;
  std::uint8_t demoMode_ = 0;
  DemoExtra demoExtra_;
  const AutoRangeTable autoRange_;
  DemoNotice demoNotice_;
};

// The device's one event generator.
EventGenerator& eventGenerator();

// The `EventGenerator` row of the task table: makes the task's queue, takes the tick, registers
// as component 25 and serves its messages for ever.
void eventGeneratorEntry(void* argument);

// Fires events from another task (component 25, code 42): the windows are then notified on the
// event generator's task.
class EventGeneratorClient : public ComponentClient {
 public:
  EventGeneratorClient() : ComponentClient(EventGeneratorId) {}
  std::uint32_t fireEvent(std::uint32_t event);
};

}  // namespace r50

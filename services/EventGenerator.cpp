/*
 * Runs the event generator task, dispatching each received message to the tick, timer, event-bus,
 * start-up or sonar handlers. Each tick advances the timers, the blink phase, the per-second
 * voltage read and the load estimate with the mutex held, then sends the expiries and fires the
 * events after releasing it. Firing an event copies the subscriber handles under the mutex,
 * notifies each window that wants the event and asks each distinct group manager once for a
 * redraw. Each start-up step runs at most once, as soon as provider notifications show that its
 * components are known. Sonar notifications store their values under the mutex and then fire their
 * events.
 */
#include "services/EventGenerator.h"

#include "servers/GroupManagerRequests.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/QueueDirectory.h"
#include "sonar/SonarEngine.h"

namespace r50 {

namespace {

// The components whose arrival the start-up coordination waits for, in the order of `providers_`.
enum ProviderIndex : std::size_t { AudioKnown, DataStorageKnown, GraphicsKnown, SonarKnown, OwnKnown };
// This order must match ProviderIndex. The constructor copies this table into providers_ position
// by position, and providerKnown reads the known flags by those indices.
constexpr std::array<std::uint32_t, 5> kProviders = {AudioId, DataStorageId, GraphicsId, SonarId,
                                                     EventGeneratorId};

// The sonar notifications the event generator takes, all under tag 0.
constexpr std::array<SonarEngine::Notification, 6> kSonarNotifications = {
    SonarEngine::Notification::PingDone,     SonarEngine::Notification::DepthUpdate,
    SonarEngine::Notification::TripleUpdate, SonarEngine::Notification::ValueUpdate,
    SonarEngine::Notification::ColumnData,   SonarEngine::Notification::SensitivityUpdate,
};

}  // namespace

EventGenerator& eventGenerator() {
  // Lives for the whole run, like the unit's: made once, never freed.
  static EventGenerator* generator = new EventGenerator;
  return *generator;
}

EventGenerator::EventGenerator() {
  timers_.make(kTimerCapacity);
  for (std::size_t i = 0; i < providers_.size(); ++i) providers_[i].component = kProviders[i];
}

EventGenerator::~EventGenerator() = default;

// ---- The task ---------------------------------------------------------------------------------

void EventGenerator::start(QueueId ownQueue) {
  {
    // The queue is stored before the subscriptions below, because the handlers their answers lead
    // to, such as linkSonar, read it.
    Mutex::Guard guard(mutex_);
    ownQueue_ = ownQueue;
  }
  // The directory answers at once for a component that is there already.
  for (std::uint32_t component : kProviders) componentDirectory().subscribe(component, ownQueue);
}

QueueId EventGenerator::ownQueue() {
  Mutex::Guard guard(mutex_);
  return ownQueue_;
}

void EventGenerator::handle(const SharedHandle<Message>& message) {
  if (!message) return;
  const Message& m = *message;
  switch (m.componentId) {
    case EventGeneratorId:
      if (m.code == EventGeneratorTick) {
        tick();
      } else if (m.code == EventGeneratorTimerExpiry) {
        // Expiries of this task's own timers come from startWindowTimer, and each one fires
        // EventOwnTimer. The dynamic_cast checks throughout drop a message whose class does not
        // match its code.
        if (dynamic_cast<const TimerExpiryMessage*>(&m) != nullptr) fire(EventOwnTimer);
      } else if (m.code == EventGeneratorFireEvent) {
        if (const auto* fireMessage = dynamic_cast<const FireEventMessage*>(&m)) fire(fireMessage->event);
      }
      return;
    case ComponentServerId:
      if (m.code != ProviderNotification::kCode) return;
      if (const auto* notification = dynamic_cast<const ProviderNotification*>(&m)) {
        providerKnown(notification->providerComponent);
      }
      return;
    case SonarId:
      switch (m.code) {
        case SonarPingDone:
          if (dynamic_cast<const PingDoneMessage*>(&m) != nullptr) pingDone();
          return;
        case SonarDepthUpdate:
          if (const auto* depth = dynamic_cast<const DepthUpdateMessage*>(&m)) depthUpdate(*depth);
          return;
        case SonarTripleUpdate:
          if (const auto* triple = dynamic_cast<const TripleUpdateMessage*>(&m)) tripleUpdate(*triple);
          return;
        case SonarValueUpdate:
          if (const auto* value = dynamic_cast<const ValueUpdateMessage*>(&m)) valueUpdate(*value);
          return;
        case SonarColumnData:
          // The shared handle is passed rather than the message, so that the record can be kept as
          // latestColumn_ after this message is done with.
          if (dynamic_cast<const ColumnDataMessage*>(&m) != nullptr) columnData(message);
          return;
        case SonarSensitivityUpdate:
          if (const auto* sensitivity = dynamic_cast<const SensitivityUpdateMessage*>(&m)) {
            sensitivityUpdate(*sensitivity);
          }
          return;
        default:
          return;
      }
    default:
      return;
  }
}

// ---- Timers -----------------------------------------------------------------------------------

bool EventGenerator::isDue(std::uint32_t due, std::uint32_t now) {
  // The unsigned difference, read as signed, survives the wrap. With due 0xFFFFFFFE and now 1 it
  // gives 3, which is due. With due 5 and now 3 it gives -2, which is not due. This holds while
  // the due tick is less than 2^31 ticks away.
  return static_cast<std::int32_t>(now - due) >= 0;
}

bool EventGenerator::startTimer(std::uint32_t period, std::uint32_t ms, std::uint16_t tag, QueueId owner) {
  Mutex::Guard guard(mutex_);
  // Capacity is checked before allocating, so a full table never allocates a timer.
  if (timers_.count() >= timers_.capacity()) return false;
  // The delay is truncated to whole ticks: 50 ms is due 2 ticks from now. Under 20 ms the timer is
  // due at the current count, which the next tick passes because tick() increments the count
  // before collecting.
  SharedHandle<Timer> timer = makeShared<Timer>(period, tickCount_ + ms / kTickMs);
  if (!timer) return false;
  return timers_.add(tag, owner, timer);
}

bool EventGenerator::startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) {
  return startTimer(0, ms, tag, owner);
}

bool EventGenerator::startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) {
  // A period under one tick is raised to 20 ms, so a periodic timer rearms at least one tick
  // ahead. For example, 5 ms becomes 20 ms and is due on every tick.
  const std::uint32_t period = ms < kTickMs ? kTickMs : ms;
  return startTimer(period, period, tag, owner);
}

bool EventGenerator::cancel(std::uint16_t tag, QueueId owner) {
  Mutex::Guard guard(mutex_);
  return timers_.remove(tag, owner);
}

bool EventGenerator::oneShotExpiry(const Message& message, std::uint16_t& tag) const {
  const auto* expiry = dynamic_cast<const TimerExpiryMessage*>(&message);
  if (expiry == nullptr) return false;
  tag = expiry->tag;
  return true;
}

bool EventGenerator::periodicExpiry(const Message& message) const {
  return dynamic_cast<const PeriodicExpiryMessage*>(&message) != nullptr;
}

void EventGenerator::stopAllTimers() {
  Mutex::Guard guard(mutex_);
  timers_.removeAll();
}

std::int16_t EventGenerator::timerCount() {
  Mutex::Guard guard(mutex_);
  return timers_.count();
}

std::int16_t EventGenerator::collectDueTimers(std::array<Expiry, kTimerCapacity>& due) {
  std::int16_t count = 0;
  // The count is reread on every pass, because removing a one-shot shrinks the table. Each timer
  // yields at most one expiry per call, so `due` never overflows.
  for (std::int16_t i = 0; i < timers_.count();) {
    const auto& entry = timers_.entry(i);
    Timer& timer = *entry.payload;
    if (!isDue(timer.due, tickCount_)) {
      ++i;
      continue;
    }
    due[static_cast<std::size_t>(count++)] = Expiry{entry.queue, static_cast<std::uint16_t>(entry.tag), timer.period};
    if (timer.period == 0) {
      // The last timer moves into this place and is looked at next.
      timers_.removeAt(i);
    } else {
      // The timer is rearmed from the current tick, not from its old due tick, so missed ticks
      // never produce a burst of catch-up expiries.
      timer.due = tickCount_ + timer.period / kTickMs;
      ++i;
    }
  }
  return count;
}

void EventGenerator::sendExpiries(const std::array<Expiry, kTimerCapacity>& due, std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i) {
    const Expiry& expiry = due[static_cast<std::size_t>(i)];
    SharedHandle<Message> message;
    // A period of 0 marks a one-shot, which gets the tag-only message. A periodic timer's message
    // also carries its period.
    if (expiry.period == 0) {
      message = makeShared<TimerExpiryMessage>(expiry.tag);
    } else {
      message = makeShared<PeriodicExpiryMessage>(expiry.period, expiry.tag);
    }
    // A heap too full for the message loses this expiry, as a full queue would.
    if (message) queueDirectory().send(expiry.owner, message, kSendTimeoutMs);
  }
}

// ---- Event bus --------------------------------------------------------------------------------

bool EventGenerator::subscribe(EventSubscriber& window) {
  // The handle is declared before the guard, so when the subscription is refused it is released
  // only after the mutex is, as in unsubscribe.
  SharedHandle<EventSubscriber> handle(&window);
  Mutex::Guard guard(mutex_);
  if (subscriberCount_ >= kMaxSubscribers) return false;
  // A window can be subscribed only once, so fire() notifies it at most once per event.
  for (std::int16_t i = 0; i < subscriberCount_; ++i) {
    if (subscribers_[static_cast<std::size_t>(i)].get() == &window) return false;
  }
  subscribers_[static_cast<std::size_t>(subscriberCount_++)] = std::move(handle);
  return true;
}

bool EventGenerator::unsubscribe(EventSubscriber& window) {
  // Let go of the window only after the mutex is released: if this was its last holder, it is
  // freed here, and its destructor may take its own lock, which comes before this one.
  SharedHandle<EventSubscriber> removed;
  Mutex::Guard guard(mutex_);
  for (std::int16_t i = 0; i < subscriberCount_; ++i) {
    auto& slot = subscribers_[static_cast<std::size_t>(i)];
    if (slot.get() != &window) continue;
    auto& last = subscribers_[static_cast<std::size_t>(subscriberCount_ - 1)];
    removed = std::move(slot);
    // The last subscriber fills the gap, so removal is constant time but the order of the
    // subscribers is not kept.
    if (&slot != &last) slot = std::move(last);
    --subscriberCount_;
    return true;
  }
  return false;
}

std::int16_t EventGenerator::subscriberCount() {
  Mutex::Guard guard(mutex_);
  return subscriberCount_;
}

void EventGenerator::startWindowTimer(std::uint32_t ms, std::uint16_t tag) { startOneShot(ms, tag, ownQueue()); }

void EventGenerator::cancelWindowTimer(std::uint16_t tag) { cancel(tag, ownQueue()); }

std::uint32_t EventGenerator::deliveryMode(std::uint32_t event) {
  if (event == EventPing) return 1;
  if (event == EventRedrawAtOnce) return 0;
  return 2;
}

void EventGenerator::fire(std::uint32_t event) {
  // Counted handles: a window that unsubscribes and is closed while this event is delivered stays
  // alive until it has been notified.
  std::array<SharedHandle<EventSubscriber>, kMaxSubscribers> snapshot;
  std::int16_t count = 0;
  {
    Mutex::Guard guard(mutex_);
    count = subscriberCount_;
    for (std::int16_t i = 0; i < count; ++i) {
      // Copying the handles lets the windows be notified without the mutex, while subscribe and
      // unsubscribe stay free to change the list.
      snapshot[static_cast<std::size_t>(i)] = subscribers_[static_cast<std::size_t>(i)];
    }
  }
  const std::uint32_t mode = deliveryMode(event);
  // The managers already sent a request, one entry at most per subscriber. Three interested
  // windows served by two managers yield two RequestRedraw messages, in the order of each
  // manager's first window.
  std::array<QueueId, kMaxSubscribers> asked;
  std::size_t askedCount = 0;
  for (std::int16_t i = 0; i < count; ++i) {
    EventSubscriber& window = *snapshot[static_cast<std::size_t>(i)];
    // Windows that do not want the event are neither notified nor counted toward a redraw.
    if (!window.wantsEvent(event)) continue;
    window.notify(event);
    const QueueId manager = window.groupManagerQueue();
    bool alreadyAsked = false;
    for (std::size_t k = 0; k < askedCount && !alreadyAsked; ++k) alreadyAsked = asked[k] == manager;
    if (alreadyAsked) continue;
    asked[askedCount++] = manager;
    GroupManagerClient(manager, ownQueue_).requestRedraw(mode);
  }
}

// ---- The tick ---------------------------------------------------------------------------------

bool EventGenerator::advanceBlink() {
  // The phase starts off with 20 ticks left. Each change reloads 40 ticks on or 20 ticks off, and
  // true is returned only on the tick of the change.
  if (--blinkTicksLeft_ != 0) return false;
  blinkOn_ = !blinkOn_;
  blinkTicksLeft_ = blinkOn_ ? kBlinkOnTicks : kBlinkOffTicks;
  return true;
}

bool EventGenerator::advanceSecond() {
  // This returns true once every 50 ticks, that is, once a second.
  if (--secondTicksLeft_ != 0) return false;
  secondTicksLeft_ = kTicksPerSecond;
  return true;
}

bool EventGenerator::advanceLoad() {
  if (--loadTicksLeft_ != 0) return false;
  loadTicksLeft_ = kLoadCheckTicks;
  // The kernel's idle flag is taken on every second tick. If the idle task ran, the load drops by
  // 3; otherwise it rises by 1, up to 80. From 0, forty busy checks (80 ticks) reach kLoadHigh.
  if (Kernel::instance().takeIdleHasRun()) {
    if (load_ >= 1) load_ -= 3;
  } else if (load_ < kLoadMax) {
    ++load_;
  }
  // While loaded, the checks alternate: one sets the flag and drops the update, and the next
  // clears it and lets the update through. A screen update, at most one per two ticks, is
  // therefore halved.
  if (load_ >= kLoadHigh && !screenUpdateThinned_) {
    screenUpdateThinned_ = true;
    return false;
  }
  screenUpdateThinned_ = false;
  return true;
}

void EventGenerator::tick() {
  // The data link is serviced first on every tick, before the timers.
  serviceDataLink();
  std::array<Expiry, kTimerCapacity> due;
  std::int16_t dueCount = 0;
  bool blinkChanged = false;
  VoltageSource readVoltage = nullptr;
  {
    Mutex::Guard guard(mutex_);
    ++tickCount_;
    dueCount = collectDueTimers(due);
  }
  sendExpiries(due, dueCount);
  {
    Mutex::Guard guard(mutex_);
    blinkChanged = advanceBlink();
    // Only the function pointer is read under the mutex. The call itself is made after the mutex
    // is released.
    if (advanceSecond()) readVoltage = voltageSource_.load();
  }
  if (blinkChanged) fire(EventBlink);
  if (readVoltage != nullptr) {
    // The Tests server is asked with the mutex released.
    const std::int32_t volts = readVoltage();
    Mutex::Guard guard(mutex_);
    voltage_ = volts;
  }
  // The demo notice runs between the voltage read and the load check, with the mutex released.
  runDemoNotice();
  bool screenUpdate = false;
  {
    Mutex::Guard guard(mutex_);
    screenUpdate = advanceLoad();
  }
  if (screenUpdate) fire(EventScreenUpdate);
}

// ---- Start-up coordination --------------------------------------------------------------------

void EventGenerator::providerKnown(std::uint32_t component) {
  bool readSettings = false;
  bool playEnvelope = false;
  bool applySettings = false;
  bool linkTheSonar = false;
  EnvelopePlayer player = nullptr;
  {
    Mutex::Guard guard(mutex_);
    for (Provider& provider : providers_) {
      // All five provider components are distinct, so a notification marks at most one entry. An
      // unknown component marks none, but it still reaches the steps and reopenDataPort.
      if (provider.component == component) provider.known = true;
    }
    auto known = [this](ProviderIndex index) { return providers_[index].known; };
    // The graphics component needs no client here: drawing is a direct call.
    if (component == DataStorageId && !steps_.settingsRead) {
      steps_.settingsRead = true;
      readSettings = true;
    }
    // Each step's flag is set under the mutex, so a repeated notification never runs a step twice.
    if (known(AudioKnown) && known(DataStorageKnown) && !steps_.envelopePlayed) {
      steps_.envelopePlayed = true;
      playEnvelope = true;
      player = envelopePlayer_.load();
    }
    if (known(OwnKnown) && known(DataStorageKnown) && !steps_.watcherSettingsApplied) {
      steps_.watcherSettingsApplied = true;
      applySettings = true;
    }
    if (known(SonarKnown) && known(DataStorageKnown) && known(GraphicsKnown) && !steps_.sonarLinked) {
      steps_.sonarLinked = true;
      linkTheSonar = true;
    }
  }
  // Each step calls other servers, so it runs with the mutex released.
  if (readSettings) {
    readStoredWatcherState();
    reloadSettings();
  }
  // If no envelope player is wired, the step is still marked done and the envelope is never
  // played.
  if (playEnvelope && player != nullptr) player(StartupEnvelope{});
  if (applySettings) applyWatcherSettings();
  if (linkTheSonar) linkSonar();
  // Unlike the steps above, the data port is reopened on every provider notification.
  reopenDataPort();
}

void EventGenerator::linkSonar() {
  SonarEngine& engine = sonarEngine();
  engine.reloadSettings();
  const QueueId own = ownQueue();
  for (SonarEngine::Notification list : kSonarNotifications) {
    // Every notification is subscribed under tag 0 with the full column, all to this task's queue.
    engine.subscribe(list, own, 0, SonarEngine::kFullColumn);
  }
  // A unit in demo mode starts over from its factory settings.
  const std::uint8_t demo = readDemoMode();
  {
    Mutex::Guard guard(mutex_);
    demoMode_ = demo;
  }
  if (demo != 0) demoRestart();
}

// ---- Sonar notifications ----------------------------------------------------------------------

void EventGenerator::pingDone() {
  bool thinned = false;
  {
    Mutex::Guard guard(mutex_);
    // While loaded, the pings alternate between EventPingThinned and EventPing. Below the
    // threshold the flag clears, and every ping fires EventPing.
    thinned = load_ >= kLoadHigh && !pingThinned_;
    pingThinned_ = thinned;
  }
  fire(thinned ? EventPingThinned : EventPing);
}

void EventGenerator::depthUpdate(const DepthUpdateMessage& message) {
  {
    Mutex::Guard guard(mutex_);
    primaryDepth_ = message.primary;
    secondaryDepth_ = message.secondary;
    primaryIsFrequency0_ = message.primaryIsFrequency0;
  }
  watchDepth(message);
  // A depth update fires EventPingThinned, so windows listening for that event are refreshed on
  // each depth report.
  fire(EventPingThinned);
}

void EventGenerator::tripleUpdate(const TripleUpdateMessage& message) {
  {
    Mutex::Guard guard(mutex_);
    triple_ = message.values;
  }
  fire(EventTriple);
}

void EventGenerator::valueUpdate(const ValueUpdateMessage& message) {
  {
    Mutex::Guard guard(mutex_);
    speed_ = message.value;
  }
  integrateSpeed(message);
  fire(EventSpeed);
}

void EventGenerator::columnData(const SharedHandle<Message>& message) {
  // handle() has already checked the class with dynamic_cast, so this static_cast names the same
  // object. It becomes a second counted handle on the record.
  SharedHandle<ColumnDataMessage> column(static_cast<ColumnDataMessage*>(message.get()));
  // The previous record is let go of after the mutex is released.
  SharedHandle<ColumnDataMessage> previous;
  {
    Mutex::Guard guard(mutex_);
    previous = std::move(latestColumn_);
    latestColumn_ = column;
  }
  watchZone(*column);
}

void EventGenerator::sensitivityUpdate(const SensitivityUpdateMessage& message) {
  {
    Mutex::Guard guard(mutex_);
    sensitivity_ = message.sensitivity;
  }
  fire(EventSensitivity);
}

// ---- Wiring and state -------------------------------------------------------------------------

std::uint32_t EventGenerator::tickCount() {
  Mutex::Guard guard(mutex_);
  return tickCount_;
}

bool EventGenerator::blinkOn() {
  Mutex::Guard guard(mutex_);
  return blinkOn_;
}

std::int32_t EventGenerator::loadEstimate() {
  Mutex::Guard guard(mutex_);
  return load_;
}

std::int32_t EventGenerator::voltage() {
  Mutex::Guard guard(mutex_);
  return voltage_;
}

SensorValue EventGenerator::primaryDepth() {
  Mutex::Guard guard(mutex_);
  return primaryDepth_;
}

SensorValue EventGenerator::secondaryDepth() {
  Mutex::Guard guard(mutex_);
  return secondaryDepth_;
}

std::array<SensorValue, 3> EventGenerator::triple() {
  Mutex::Guard guard(mutex_);
  return triple_;
}

SensorValue EventGenerator::speed() {
  Mutex::Guard guard(mutex_);
  return speed_;
}

std::uint16_t EventGenerator::sensitivity() {
  Mutex::Guard guard(mutex_);
  return sensitivity_;
}

SharedHandle<ColumnDataMessage> EventGenerator::latestColumn() {
  Mutex::Guard guard(mutex_);
  return latestColumn_;
}

void EventGenerator::releaseKeptRecords() {
  // `released` is declared before the guard, so the record is freed only after the mutex is
  // released.
  SharedHandle<ColumnDataMessage> released;
  Mutex::Guard guard(mutex_);
  released = std::move(latestColumn_);
}

SensorReadings EventGenerator::readings() {
  Mutex::Guard guard(mutex_);
  SensorReadings now;
  now.primaryDepth = primaryDepth_;
  now.adjustedDepth = adjustedPrimary_;
  now.adjustedSecondaryDepth = adjustedSecondary_;
  now.triple = triple_;
  now.calibratedSpeed = calibratedSpeed_;
  now.tripDistance = tripDistance_;
  now.voltage = voltage_;
  now.blinkOn = blinkOn_;
  return now;
}

void EventGenerator::setConnected(bool connected) { connected_.store(connected); }

bool EventGenerator::connected() { return connected_.load(); }

EventGenerator::StartupSteps EventGenerator::startupSteps() {
  Mutex::Guard guard(mutex_);
  return steps_;
}

// ---- Client -----------------------------------------------------------------------------------

std::uint32_t EventGeneratorClient::fireEvent(std::uint32_t event) {
  SharedHandle<Message> message = makeShared<FireEventMessage>(event);
  // A failed allocation is reported as a full queue, and nothing is sent.
  if (!message) return ResultQueueFull;
  return send(message, EventGenerator::kSendTimeoutMs);
}

}  // namespace r50

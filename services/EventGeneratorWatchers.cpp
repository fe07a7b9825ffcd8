#include <algorithm>

#include "foundation/Numeric.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/Kernel.h"
#include "kernel/QueueDirectory.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "services/Alarms.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "services/ResetOptions.h"
#include "sonar/SonarEngine.h"

// The sonar watchers of the event generator: the depth and zone alarms, the automatic range, the
// trip distance, the settings they use and the demo mode. They run on the event generator's task
// (or the setter's) under its mutex, and call the sonar engine, the Alarms server, the audio
// server and the group manager only with the mutex released: decide under the lock, then act.
namespace r50 {

namespace {
// A depth alarm ends only once the depth is this much (feet) back on the safe side.
constexpr float kHysteresisFeet = 2.0f;
// Milliseconds to hours: a speed in knots over that time gives nautical miles.
constexpr double kHoursPerMs = 2.7777777777777776e-07;
// The sensitivity step that leaving demo mode applies.
constexpr std::int32_t kDemoOffSensitivityStep = 2;
// The displayed range a demo restart starts with.
constexpr float kDemoRangeBottom = 60.0f;
}  // namespace

// ---- Settings ---------------------------------------------------------------------------------

AlarmSettings EventGenerator::getAlarmSettings() { return readAlarmSettings(); }

void EventGenerator::setAlarmSettings(const AlarmSettings& settings) {
  storeAlarmSettings(settings);
  sonarEngine().setFishAlarm(settings.fishEnabled != 0);
  bool zoneSwitchedOff = false;
  {
    Mutex::Guard guard(mutex_);
    if (alarmSettings_.shallowEnabled != 0 && settings.shallowEnabled == 0) shallowActive_ = false;
    if (alarmSettings_.deepEnabled != 0 && settings.deepEnabled == 0) deepActive_ = false;
    zoneSwitchedOff = alarmSettings_.zoneEnabled != 0 && settings.zoneEnabled == 0;
    alarmSettings_ = settings;
  }
  // The depth alarms show a pop-up the user can close; the zone alarm only sounds, so once its
  // watching stops nothing else would ever end it.
  if (zoneSwitchedOff) alarms().clear(ZoneAlarm);
}

OffsetSettings EventGenerator::getOffsetSettings() { return readOffsetSettings(); }

void EventGenerator::setOffsetSettings(const OffsetSettings& settings) {
  {
    Mutex::Guard guard(mutex_);
    storeOffsetSettings(settings);
    offsets_ = settings;
  }
  applyDepthDisplay();
}

void EventGenerator::applyDepthDisplay() {
  float keelOffset = 0.0f;
  {
    Mutex::Guard guard(mutex_);
    keelOffset = offsets_.keelOffset;
  }
  sonarEngine().setDepthDisplay(keelOffset, AutoRangeTable::unitFactor(readDepthUnit()));
}

std::uint8_t EventGenerator::getDemoMode() { return readDemoMode(); }

void EventGenerator::setDemoMode(std::uint8_t on) {
  storeDemoMode(on);
  {
    Mutex::Guard guard(mutex_);
    demoMode_ = on;
  }
  if (on != 0) return;
  SonarEngine& engine = sonarEngine();
  SimulatorRecord simulator = engine.getSimulator();
  simulator.on = 0;
  engine.setSimulator(simulator);
  engine.setRange(RangeRecord{});
  engine.adjustSensitivity(kDemoOffSensitivityStep);
  GroupManagerClient::find().refreshAll();
}

void EventGenerator::resetTrip() {
  Mutex::Guard guard(mutex_);
  tripDistance_ = 0.0;
  storeTripDistance(0.0);
}

void EventGenerator::reloadSettings() {
  setAlarmSettings(readAlarmSettings());
  setOffsetSettings(readOffsetSettings());
  Audio& sound = audio();
  sound.setSoundSettings(sound.getSoundSettings());
  sonarEngine().reloadSettings();
}

void EventGenerator::readStoredWatcherState() {
  const double trip = readTripDistance();
  const DemoExtra extra = readDemoExtra();
  Mutex::Guard guard(mutex_);
  tripDistance_ = trip;
  demoExtra_ = extra;
}

void EventGenerator::applyWatcherSettings() {
  setAlarmSettings(readAlarmSettings());
  setOffsetSettings(readOffsetSettings());
}

// ---- State ------------------------------------------------------------------------------------

SensorValue EventGenerator::adjustedDepth() {
  Mutex::Guard guard(mutex_);
  return adjustedPrimary_;
}

SensorValue EventGenerator::adjustedSecondaryDepth() {
  Mutex::Guard guard(mutex_);
  return adjustedSecondary_;
}

SensorValue EventGenerator::calibratedSpeed() {
  Mutex::Guard guard(mutex_);
  return calibratedSpeed_;
}

double EventGenerator::tripDistance() {
  Mutex::Guard guard(mutex_);
  return tripDistance_;
}

EventGenerator::DepthAlarmState EventGenerator::depthAlarms() {
  Mutex::Guard guard(mutex_);
  return {shallowActive_, deepActive_};
}

bool EventGenerator::graphicsKnown() {
  Mutex::Guard guard(mutex_);
  for (const Provider& provider : providers_) {
    if (provider.component == GraphicsId) return provider.known;
  }
  return false;
}

// ---- Depth ------------------------------------------------------------------------------------

void EventGenerator::watchDepth(const DepthUpdateMessage& message) {
  enum Change { None, Raise, Clear };
  Change shallow = None;
  Change deep = None;
  {
    Mutex::Guard guard(mutex_);
    adjustedPrimary_ = {message.primary.value + offsets_.keelOffset, message.primary.valid};
    adjustedSecondary_ = {message.secondary.value + offsets_.keelOffset, message.secondary.valid};
    if (message.primary.valid != 0) {
      const float depth = adjustedPrimary_.value;
      if (alarmSettings_.shallowEnabled != 0) {
        const float threshold = alarmSettings_.shallowDepth;
        if (depth < threshold && !shallowActive_) {
          shallowActive_ = true;
          shallow = Raise;
        } else if (depth > threshold + kHysteresisFeet && shallowActive_) {
          shallowActive_ = false;
          shallow = Clear;
        }
      }
      if (alarmSettings_.deepEnabled != 0) {
        const float threshold = alarmSettings_.deepDepth;
        if (depth > threshold && !deepActive_) {
          deepActive_ = true;
          deep = Raise;
        } else if (depth < threshold - kHysteresisFeet && deepActive_) {
          deepActive_ = false;
          deep = Clear;
        }
      }
    }
  }
  Alarms& list = alarms();
  if (shallow == Raise) list.raise(ShallowAlarm);
  if (shallow == Clear) list.clear(ShallowAlarm);
  if (deep == Raise) list.raise(DeepAlarm);
  if (deep == Clear) list.clear(DeepAlarm);
  if (message.primary.valid != 0) runAutoRange(message.primary.value);
}

void EventGenerator::runAutoRange(float depthFeet) {
  SonarEngine& engine = sonarEngine();
  const RangeRecord current = engine.getRange();
  if (current.autoDepthRange == 0) return;
  RangeRecord next;
  if (!autoRange_.adjust(current, readDepthUnit(), depthFeet, next)) return;
  engine.setRange(next);
  const QueueId own = ownQueue();
  SharedHandle<Message> fireRange = makeShared<FireEventMessage>(EventRangeChanged);
  if (fireRange) queueDirectory().send(own, fireRange, kSendTimeoutMs);
}

// ---- Zone -------------------------------------------------------------------------------------

void EventGenerator::watchZone(const ColumnDataMessage& column) {
  float upper = 0.0f;
  float lower = 0.0f;
  {
    Mutex::Guard guard(mutex_);
    if (alarmSettings_.zoneEnabled == 0) return;
    upper = alarmSettings_.zoneUpper;
    lower = alarmSettings_.zoneLower;
  }
  // The column's own range is the one its samples cover.
  const float top = column.rangeTop;
  const float bottom = column.rangeBottom;
  const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(column.sampleCount, column.samples.size()));
  bool strongEcho = false;
  // No samples, an empty or upside-down range or zone, or a zone outside the range: nothing to
  // look at, and no division by an empty step.
  if (count > 0 && bottom > top && lower > upper && upper < bottom && lower > top) {
    const float step = (bottom - top) / static_cast<float>(count);
    const std::int32_t first = std::max<std::int32_t>(0, roundNearest((upper - top) / step));
    const std::int32_t last = std::min<std::int32_t>(count, roundNearest((lower - top) / step));
    const std::uint8_t* samples = column.samples.data();
    for (std::int32_t i = first; i < last && !strongEcho; ++i) strongEcho = samples[i] >= column.chartLine;
  }
  // A raise identical to the active alarm changes nothing: no pop-up, the sound plays on.
  if (strongEcho) {
    alarms().raise(ZoneAlarm);
  } else {
    alarms().clear(ZoneAlarm);
  }
}

// ---- Speed and trip ---------------------------------------------------------------------------

void EventGenerator::integrateSpeed(const ValueUpdateMessage& message) {
  const std::uint32_t now = Kernel::instance().clock().milliseconds();
  Mutex::Guard guard(mutex_);
  const float calibrated = message.value.value * static_cast<float>(100 + offsets_.speedCalibration) * 0.01f;
  calibratedSpeed_ = {calibrated, message.value.valid};
  if (message.value.valid == 0) {
    speedTimed_ = false;
    return;
  }
  if (speedTimed_) {
    tripDistance_ += static_cast<double>(now - lastSpeedMs_) * static_cast<double>(calibrated) * kHoursPerMs;
    // The settings store's lock is a leaf: storing under the mutex keeps a reset from being
    // overtaken by an older distance.
    storeTripDistance(tripDistance_);
  }
  lastSpeedMs_ = now;
  speedTimed_ = true;
}

// ---- Demo mode --------------------------------------------------------------------------------

void EventGenerator::runDemoNotice() {
  // The countdown stands still while a data block arrives on the data port.
  if (dataBlockInProgress()) return;
  bool demoOn = false;
  {
    Mutex::Guard guard(mutex_);
    demoOn = demoMode_ != 0;
  }
  const DemoNotice::Action action = demoNotice_.tick(demoOn, [] { return keyServer().takeKeyActivity(); });
  if (action.restart) demoRestart();
  if (action.switchLayout) GroupManagerClient::find().setLayout(action.layoutMode, action.layoutPage);
  if (action.raiseNotice) alarms().raise(DemoModeAlarm);
}

void EventGenerator::demoRestart() {
  resetOptions();
  if (graphicsKnown()) graphicsRegistry().setLight(1);
  SonarEngine& engine = sonarEngine();
  engine.setSimulator(SimulatorRecord{1, 0, 1});
  RangeRecord range = engine.getRange();
  range.autoDepthRange = 0;
  range.rangeBottom = kDemoRangeBottom * AutoRangeTable::kEngineFactor;
  engine.setRange(range);
}

}  // namespace r50

/*
 * Keeps the sonar engine's settings in numbered storage records and applies each change to the
 * live engine state. Most setters take lock_, write the record through storeRecord or storeWord,
 * and then push the value into the conditioner, the fish tracker or the views. The get-prefixed
 * methods read back from storage, not from the live copies. applyRange is the shared path for
 * range changes: it rescales every view and restarts the chart when needed. reloadSettings replays
 * each stored record through its setter.
 */
#include "sonar/SonarEngine.h"

#include <algorithm>
#include <cstring>

#include "graphics/GraphicsRegistry.h"
#include "storage/DataStorage.h"

// The sonar engine's settings records, the operations that set and read them, and the factory
// test configuration.
namespace r50 {

namespace {
// The raw ping spans the range in 1280 samples: depth per sample = range x 1/1280.
constexpr float kRawSampleFactor = 0.00078125f;
}  // namespace

void SonarEngine::store(int record, const std::uint8_t* bytes, std::size_t length) {
  dataStorage().store(record, 0, bytes, length);
}

// Copies at most length bytes of the record into out and returns how many it copied. The result is
// 0 when storage reports an error or holds no bytes, so a short count means the record is missing
// or truncated.
std::size_t SonarEngine::read(int record, std::uint8_t* out, std::size_t length) {
  SharedArray<std::uint8_t> bytes;
  if (dataStorage().read(record, 0, bytes) != StorageOk || !bytes) return 0;
  const std::size_t n = std::min(length, bytes.size());
  std::memcpy(out, bytes.data(), n);
  return n;
}

void SonarEngine::applyPalette() {
  // The chart's LCD palette entries take the palette's gray levels.
  GraphicsRegistry& registry = graphicsRegistry();
  conditioner_.palette().applyTo([&](std::uint8_t index, std::uint8_t level) { registry.setGray(index, level); });
}

void SonarEngine::configureFish() {
  // Fish depths are enabled only when options_.fishDepths is set. depthPerRawSample_ and the range
  // top come from the last applyRange, so this call is repeated after every range change.
  fish_.configure(depthPerRawSample_, range_.rangeTop, keelOffset_, options_.fishDepths != 0);
}

template <class Record>
void SonarEngine::storeRecord(int record, const Record& value) {
  // kEncodedBytes<Record> sizes the buffer for each record type. encode is given no length, so it
  // fills exactly that many bytes.
  std::uint8_t bytes[kEncodedBytes<Record>];
  encode(value, bytes);
  store(record, bytes, sizeof bytes);
}

template <class Record>
Record SonarEngine::readRecord(int record) {
  std::uint8_t bytes[kEncodedBytes<Record>];
  Record value;
  // When the record is absent or shorter than the type's encoding, read returns a short count.
  // decode then rejects it, and the default-initialised value is returned.
  decode(bytes, read(record, bytes, sizeof bytes), value);
  return value;
}

// Pushes options_ to the conditioner before it rebuilds its columns, then re-applies the palette
// and fish settings that follow from them. The options, chart-options, palette and user-palette
// setters all share this path.
void SonarEngine::applyColumnOptions() {
  conditioner_.setAutomaticChartFeatures(options_.automaticChartFeatures != 0);
  conditioner_.setFishDepths(options_.fishDepths != 0);
  conditioner_.applyColumnOptions();
  applyPalette();
  configureFish();
}

void SonarEngine::setSonarOptions(const SonarOptions& options) {
  Mutex::Guard guard(lock_);
  // The record is stored even when the frequency select is refused below. getSonarOptions then
  // reports the request, while options_ keeps its previous values.
  storeRecord(SonarOptionsRecord, options);
  if (options.frequencySelect != 0) {
    // The emulator has one frequency: selecting another stops the sonar.
    RangeRecord range = range_;
    range.chartRunning = 0;
    applyRange(range);
    return;
  }
  options_ = options;
  applyColumnOptions();
}

SonarOptions SonarEngine::getSonarOptions() {
  Mutex::Guard guard(lock_);
  return readRecord<SonarOptions>(SonarOptionsRecord);
}

void SonarEngine::setChartOptions(const ChartOptions& options) {
  Mutex::Guard guard(lock_);
  storeRecord(ChartOptionsRecord, options);
  conditioner_.setChartOptions(options);
  applyColumnOptions();
}

ChartOptions SonarEngine::getChartOptions() {
  Mutex::Guard guard(lock_);
  return readRecord<ChartOptions>(ChartOptionsRecord);
}

void SonarEngine::setRange(const RangeRecord& range) {
  Mutex::Guard guard(lock_);
  applyRange(range);
}

// Callers hold lock_. Clamps the bottom, stores the clamped record and makes it live. The rescale
// work runs only when the top or bottom changed, but chart speed and the stopped-chart handling
// run on every call. setTestConfiguration relies on this when it passes the unchanged range_.
void SonarEngine::applyRange(const RangeRecord& requested) {
  RangeRecord range = requested;
  range.rangeBottom = std::min(range.rangeBottom, RangeRecord::kMaximumBottom);
  const RangeRecord old = range_;
  storeRecord(RangeRecordId, range);
  range_ = range;
  if (range.rangeTop != old.rangeTop || range.rangeBottom != old.rangeBottom) {
    // The chart keeps its picture only when the top stays at 0 on both sides. For example, top 0→0
    // with bottom 100→50 does not restart, but top 0→10 does.
    const bool restart = !(old.rangeTop == 0.0f && range.rangeTop == 0.0f);
    receivedAtRangeChange_ = received_;
    // For top 0 and bottom 100: 100 × 0.00078125 = 0.078125 depth per raw sample.
    depthPerRawSample_ = (range_.rangeBottom - range_.rangeTop) * kRawSampleFactor;
    conditioner_.restartHistories();
    configureFish();
    // Every view's depth per row follows the new range; a base view keeps its picture only
    // when the top stays at the surface (the page's zoom follows the new bottom).
    const float span = range_.rangeBottom - range_.rangeTop;
    // Base views are rescaled first because each zoomed view's scale is derived from its base's
    // new depthPerRow_.
    for (std::int16_t i = 0; i < viewCount_; ++i) {
      ChartView& view = *views_[static_cast<std::size_t>(i)];
      if (view.isBase()) view.depthPerRow_ = span / static_cast<float>(view.height());
    }
    for (std::int16_t i = 0; i < viewCount_; ++i) {
      ChartView& view = *views_[static_cast<std::size_t>(i)];
      if (!view.isBase()) {
        // For example, a base view of height 200 over a span of 100 gets 0.5 per row. A zoomed
        // view with magnification 2 then gets 0.5 / 4 = 0.125.
        view.depthPerRow_ = view.baseView()->depthPerRow_ / static_cast<float>(1 << view.magnification());
      }
    }
    if (restart) restartChart();
  }
  // Chart speed: 8 processes every ping; a slower speed never waits longer than it asks for.
  if (range_.chartSpeed >= 8) {
    skip_ = 0;
  } else {
    // At speed 5 the wait is capped at 3. The min only lowers a pending skip_ and never raises it,
    // so a faster speed takes effect at once.
    skip_ = std::min<std::int16_t>(skip_, static_cast<std::int16_t>(8 - range_.chartSpeed));
  }
  // A stopped chart has no valid bottom or digital depth, so both are marked invalid and
  // subscribers are told at once.
  if (range_.chartRunning == 0) {
    conditioner_.state().bottomValid = 0;
    primaryDepth_.valid = 0;
    sendDepthUpdate();
  }
}

// Drops every tracked fish and clears each view to the current background pixel, re-basing its
// time at processed_. Callers hold lock_.
void SonarEngine::restartChart() {
  fish_.discardAll();
  const std::uint8_t background = backgroundPixel();
  for (std::int16_t i = 0; i < viewCount_; ++i) views_[static_cast<std::size_t>(i)]->restart(processed_, background);
}

void SonarEngine::setTestConfiguration(const TestConfiguration& configuration) {
  Mutex::Guard guard(lock_);
  emptyPings_ = configuration.emptyPings;
  // The emulator keeps one set of signal state; the second channel only names itself.
  channel_ = static_cast<std::int16_t>(std::clamp<int>(configuration.channel, 0, 1));
  SignalState& state = conditioner_.state();
  state.BLen = configuration.BLen;
  state.spareParameter = configuration.spareParameter;
  state.RcvInt = configuration.RcvInt;
  state.CCor = std::min<std::uint16_t>(configuration.CCor, 3);
  state.NoiseWindowLength = configuration.NoiseWindowLength;
  testDuty_ = std::min<std::uint16_t>(configuration.duty, 99);
  // The sensitivity percent comes from the configuration, while the conditioner's existing bias is
  // kept.
  conditioner_.setSavedSensitivity(configuration.sensitivityPercent, conditioner_.sensitivityBias());
  // As a range change that restarts the chart: the ping in flight is not drawn.
  receivedAtRangeChange_ = received_;
  conditioner_.restartHistories();
  restartChart();
  // range_ is unchanged, so applyRange skips the rescale and restart. It only re-applies the chart
  // speed and the stopped-chart handling.
  applyRange(range_);
}

void SonarEngine::setTestFlag(bool on) {
  Mutex::Guard guard(lock_);
  testFlag_ = on;
}

std::uint16_t SonarEngine::testDuty() {
  Mutex::Guard guard(lock_);
  return testDuty_;
}

RangeRecord SonarEngine::getRange() {
  Mutex::Guard guard(lock_);
  return readRecord<RangeRecord>(RangeRecordId);
}

void SonarEngine::setSimulator(const SimulatorRecord& simulator) {
  Mutex::Guard guard(lock_);
  storeRecord(SimulatorRecordId, simulator);
  simulator_ = simulator;
  demo_.applySetting(simulator.on != 0, simulator.chartUsed);
}

SimulatorRecord SonarEngine::getSimulator() {
  Mutex::Guard guard(lock_);
  return readRecord<SimulatorRecord>(SimulatorRecordId);
}

void SonarEngine::storeWord(int record, std::uint32_t value) {
  std::uint8_t bytes[4];
  // Stored little-endian: 0x01020304 is stored as 04 03 02 01, the order readWord reassembles
  // starting from byte 3.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  store(record, bytes, sizeof bytes);
}

std::uint32_t SonarEngine::readWord(int record, std::uint32_t fallback) {
  std::uint8_t bytes[4];
  // Any stored length other than four bytes, including a missing record, yields the caller's
  // fallback.
  if (read(record, bytes, sizeof bytes) != sizeof bytes) return fallback;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void SonarEngine::setPalette(std::uint32_t number) {
  Mutex::Guard guard(lock_);
  storeWord(PaletteRecord, number);
  conditioner_.setPaletteNumber(static_cast<std::int32_t>(number));
  applyColumnOptions();
}

std::uint32_t SonarEngine::getPalette() {
  Mutex::Guard guard(lock_);
  return readWord(PaletteRecord, 0);
}

void SonarEngine::setDebugOptions(const DebugOptions& options) {
  Mutex::Guard guard(lock_);
  // The debug bytes are stored as they are, without an encode step.
  store(DebugOptionsRecord, options.bytes.data(), options.bytes.size());
  debug_ = options;
  // Both debug setters pass the same three values. Changing either one refreshes the conditioner
  // with the other's last value.
  conditioner_.setDebug(debug_.freezeChartDisc(), debug_.overrideChartDisc(), discriminationOverride_);
}

DebugOptions SonarEngine::getDebugOptions() {
  Mutex::Guard guard(lock_);
  DebugOptions options;
  std::uint8_t bytes[kDebugOptionsBytes];
  // A missing or short record leaves the default-constructed options.
  if (read(DebugOptionsRecord, bytes, sizeof bytes) == sizeof bytes) {
    std::memcpy(options.bytes.data(), bytes, sizeof bytes);
  }
  return options;
}

void SonarEngine::setDiscriminationOverride(std::int16_t value) {
  Mutex::Guard guard(lock_);
  // Out-of-range values are pulled into 0..5 rather than rejected.
  discriminationOverride_ = std::clamp<std::int16_t>(value, 0, 5);
  conditioner_.setDebug(debug_.freezeChartDisc(), debug_.overrideChartDisc(), discriminationOverride_);
}

void SonarEngine::setPingPeriod(std::int16_t period) {
  Mutex::Guard guard(lock_);
  pingPeriod_ = std::clamp<std::int16_t>(period, 0, 9999);
}

std::int16_t SonarEngine::pingPeriod() {
  Mutex::Guard guard(lock_);
  return pingPeriod_;
}

void SonarEngine::setTransducerMode(std::uint32_t mode) {
  bool changed = false;
  {
    Mutex::Guard guard(lock_);
    // The record and the effective type change under lock_. The callback runs only after the
    // guard's scope ends, so it is called without lock_ held, and only when the effective type
    // changed.
    storeWord(TransducerModeRecord, mode);
    const std::uint32_t before = effectiveTransducerType();
    transducerMode_ = mode;
    changed = followTransducerType(before);
  }
  if (changed && transducerChanged_ != nullptr) transducerChanged_();
}

std::uint32_t SonarEngine::getTransducerMode() {
  Mutex::Guard guard(lock_);
  return readWord(TransducerModeRecord, 2);
}

void SonarEngine::setTransducerType(std::uint32_t type) {
  bool changed = false;
  {
    Mutex::Guard guard(lock_);
    storeWord(TransducerTypeRecord, type);
    const std::uint32_t before = effectiveTransducerType();
    transducerType_ = type;
    changed = followTransducerType(before);
  }
  if (changed && transducerChanged_ != nullptr) transducerChanged_();
}

std::uint32_t SonarEngine::effectiveTransducerType() const {
  // When transducerMode_ equals kChosenTransducerType, the stored type decides. Any other mode is
  // itself the effective type.
  return transducerMode_ == kChosenTransducerType ? transducerType_ : transducerMode_;
}

bool SonarEngine::followTransducerType(std::uint32_t before) {
  if (effectiveTransducerType() == before) return false;
  // The emulator has one channel: a new effective type starts again on channel 0.
  channel_ = 0;
  return true;
}

void SonarEngine::setTransducerChanged(TransducerChanged changed) {
  Mutex::Guard guard(lock_);
  transducerChanged_ = changed;
}

std::uint32_t SonarEngine::getTransducerType() {
  Mutex::Guard guard(lock_);
  return readWord(TransducerTypeRecord, 0);
}

bool SonarEngine::setUserPalette(const std::uint8_t* data, std::size_t length) {
  // Null or shorter-than-one-block input is rejected before the lock is taken. Longer input is cut
  // to one block. Returns true once these checks pass, whether or not the palette accepted the
  // data.
  if (data == nullptr || length < ColumnPalette::kBlockBytes) return false;
  Mutex::Guard guard(lock_);
  store(UserPaletteRecord, data, ColumnPalette::kBlockBytes);
  // Columns are rebuilt only when the palette accepted the data and palette number 5 is the active
  // one.
  if (conditioner_.palette().setUserPalette(data) && conditioner_.palette().number() == 5) applyColumnOptions();
  return true;
}

bool SonarEngine::setUserRegions(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length < 3 * ColumnPalette::kBlockBytes) return false;
  Mutex::Guard guard(lock_);
  store(UserRegionsRecord, data, 3 * ColumnPalette::kBlockBytes);
  // As with the user palette, but with three blocks, and the rebuild happens only when palette
  // number 7 is active.
  if (conditioner_.palette().setUserRegions(data) && conditioner_.palette().number() == 7) applyColumnOptions();
  return true;
}

void SonarEngine::setSavedSensitivity(const SavedSensitivity& saved) {
  Mutex::Guard guard(lock_);
  conditioner_.setSavedSensitivity(saved.percent, saved.bias);
  // No record is written here. savePending_ is set under the kernel lock as well as lock_, unlike
  // adjustSensitivity, which saves at once.
  KernelLock::Guard kernel(kernelLock());
  savePending_ = 1;
}

SavedSensitivity SonarEngine::getSavedSensitivity() {
  Mutex::Guard guard(lock_);
  return readRecord<SavedSensitivity>(SavedSensitivityRecord);
}

void SonarEngine::saveSensitivityNow() {
  // Takes no lock of its own, so callers must hold lock_. Stores the conditioner's current percent
  // and bias as one record.
  storeRecord(SavedSensitivityRecord, SavedSensitivity{conditioner_.savedSensitivity(), conditioner_.sensitivityBias()});
}

bool SonarEngine::adjustSensitivity(std::int32_t delta) {
  Mutex::Guard guard(lock_);
  // Returns the conditioner's clamped flag. The new value is sent to subscribers and saved before
  // the method returns.
  const bool clamped = conditioner_.adjustSensitivity(delta);
  sendSensitivity();
  saveSensitivityNow();
  return clamped;
}

void SonarEngine::setFishAlarm(bool enabled) {
  Mutex::Guard guard(lock_);
  fishAlarm_ = enabled;
}

void SonarEngine::setAlarmSound(AlarmSound play) {
  Mutex::Guard guard(lock_);
  alarmSound_ = play;
}

// Each get/set pair takes lock_ separately, so the replay as a whole is not atomic. The last step
// only marks a sensitivity save as pending.
void SonarEngine::reloadSettings() {
  setSonarOptions(getSonarOptions());
  setChartOptions(getChartOptions());
  setPalette(getPalette());
  setRange(getRange());
  setDebugOptions(getDebugOptions());
  setSimulator(getSimulator());
  setSavedSensitivity(getSavedSensitivity());
}

}  // namespace r50

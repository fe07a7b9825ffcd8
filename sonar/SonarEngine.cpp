/*
 * Turns each ping into a digital depth, fish marks, coloured chart columns and subscriber
 * notifications, and runs on the Sonar task's queue. pingTick runs every 50 ms under the kernel
 * lock. It refreshes the receiver noise window and, in demo or empty-ping mode, posts a request or
 * a ready signal to the engine's own queue; handle then routes these to requestPing and
 * processPing. The ready flag is cleared when a ping is requested or an empty ping is posted. It
 * is set again when processPing ends or the request yields no ping, so at most one ping is in
 * flight. Every other field is read and written under lock_, and the subscriber lists are changed
 * under both locks.
 */
#include "sonar/SonarEngine.h"

#include <algorithm>
#include <cstring>

#include "foundation/Numeric.h"
#include "foundation/Random.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/KernelLock.h"
#include "kernel/QueueDirectory.h"
#include "sonar/ColumnResampler.h"

namespace r50 {

namespace {

// The raw ping spans the range in 1280 samples: depth per sample = range x 1/1280.
constexpr float kRawSampleFactor = 0.00078125f;
// The depth column's bins: DigitalLL x 1/2000.
constexpr float kBinFactor = 0.0005f;
// The surface depth shown while the demo picture runs.
constexpr float kDemoSurfaceDepth = 6.8f;
// No bottom: the bottom row lies beyond every column.
constexpr std::int16_t kNoBottomRow = 2000;

// Gives the raw-sample row of a depth relative to the range top, rounded and clamped to int16; for
// range 0..64 ft the per-sample depth is 64 x 0.00078125 = 0.05, so 10 ft gives row 200. A
// non-positive per-sample depth returns row 0 rather than dividing by zero.
std::int16_t toRow(float depth, float rangeTop, float depthPerSample) {
  if (depthPerSample <= 0.0f) return 0;
  const std::int32_t row = roundNearest((depth - rangeTop) / depthPerSample);
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(row, -32768, 32767));
}

// Scales a raw-sample row proportionally onto a column `height` rows tall, truncating: row 640 at
// height 320 gives 640 x 320 / 1280 = 160. kNoBottomRow (2000) scales to more than `height`, so
// "no bottom" stays below every scaled column.
std::int16_t scaleRow(std::int16_t row, int height) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(row) * height / kRawPingSamples);
}

}  // namespace

SonarEngine::SonarEngine() {
  // Each notification list is sized for kSubscribersPerList entries; the palette is applied before
  // start runs.
  for (List& l : lists_) l.make(kSubscribersPerList);
  applyPalette();
}

SonarEngine::~SonarEngine() {
  // Views that outlive the engine no longer tell it when they go.
  for (std::int16_t i = 0; i < viewCount_; ++i) views_[static_cast<std::size_t>(i)]->engine_ = nullptr;
}

SonarEngine& sonarEngine() {
  // Lives for the whole run, like the unit's: made once, never freed.
  static SonarEngine* engine = new SonarEngine;
  return *engine;
}

// ---- Start and dispatch --------------------------------------------------------------------

void SonarEngine::start(QueueId ownQueue) {
  Mutex::Guard guard(lock_);
  ownQueue_ = ownQueue;
  options_.automaticChartFeatures = 1;
  fish_.reset();
  conditioner_.setChartOptions(ChartOptions{32, 1, 1, 0});
  demo_.markInactive();
  range_ = RangeRecord{};
  debug_ = DebugOptions{};
  conditioner_.setDebug(false, false, discriminationOverride_);
  // Must follow the range reset, because toRow and the bottom tracker both read depth per raw
  // sample from the current range.
  depthPerRawSample_ = (range_.rangeBottom - range_.rangeTop) * kRawSampleFactor;
  applyColumnOptions();
}

void SonarEngine::handle(const Message& message) {
  // Only component-20 messages are handled; the source value and triple cases store the value and
  // notify their subscribers at once, both under the engine lock.
  if (message.componentId != SonarId) return;
  switch (message.code) {
    case SonarPingReady:
      processPing();
      break;
    case SonarPingRequest:
      requestPing();
      break;
    case SonarSourceValue: {
      Mutex::Guard guard(lock_);
      value_ = static_cast<const SourceValueMessage&>(message).value;
      sendValue();
      break;
    }
    case SonarSourceTriple: {
      Mutex::Guard guard(lock_);
      triple_ = static_cast<const SourceTripleMessage&>(message).values;
      sendTriple();
      break;
    }
    case SonarSourceDepth:
      storeSourceDepth(static_cast<const SourceDepthMessage&>(message));
      break;
    default:
      break;
  }
}

void SonarEngine::storeSourceDepth(const SourceDepthMessage& message) {
  Mutex::Guard guard(lock_);
  const SensorValue depth{message.depth, message.valid};
  // In demo mode both depths take the value; otherwise the message's frequency flag picks primary
  // when it matches the selected frequency, secondary when not.
  if (demo_.isActive()) {
    primaryDepth_ = depth;
    secondaryDepth_ = depth;
  } else if (message.frequencyFlag == options_.frequencySelect) {
    primaryDepth_ = depth;
  } else {
    secondaryDepth_ = depth;
  }
  sendDepthUpdate();
}

// ---- Ready flag (kernel lock) ----------------------------------------------------------------

void SonarEngine::setReady(bool ready) {
  // Kept under the kernel lock rather than the mutex, because pingTick reads the flag inside the
  // interrupt bracket.
  KernelLock::Guard guard(kernelLock());
  ready_ = ready ? 1 : 0;
}

bool SonarEngine::takeReady() {
  // Test and clear happen in one kernel-locked step, so two callers can never both see the flag
  // set and both go on to make a ping.
  KernelLock::Guard guard(kernelLock());
  if (ready_ == 0) return false;
  ready_ = 0;
  return true;
}

bool SonarEngine::isReady() const {
  KernelLock::Guard guard(kernelLock());
  return ready_ != 0;
}

// ---- The tick's 50 ms duty -----------------------------------------------------------------

void SonarEngine::pingTick() {
  // Inside the interrupt bracket: no mutex may be taken, so the engine state is read as it
  // stands, as the unit's timer interrupt does.
  KernelLock::Guard guard(kernelLock());
  // While a ping is in flight the whole duty is skipped, noise refresh included.
  if (ready_ == 0) return;
  const bool demo = demo_.isActive();
  if (demo) {
    // In demo mode a ping request is posted each tick the flag is set; requestPing makes the ping.
    queueDirectory().send(ownQueue_, SharedHandle<Message>(new SonarSignal(SonarPingRequest)),
                          kPostTimeoutMs);
  }
  Random& random = sharedRandom();
  // Noise samples are random values 0..19; the extra byte after the window repeats sample 0.
  for (int i = 0; i < kNoiseWindowSamples; ++i) {
    noiseWindow_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random.next() % 20u);
  }
  noiseWindow_[kNoiseWindowSamples] = noiseWindow_[0];
  conditioner_.noiseUpdate(noiseWindow_.data(), bottom_, range_.chartRunning != 0, demo);
  sendSensitivity();
  if (emptyPings_ && !demo) {
    // Without a source the chart still scrolls, on empty pings.
    ready_ = 0;
    // The flag is cleared before posting so later ticks post no second empty ping; a failed post
    // sets it again so the chart does not stop.
    if (queueDirectory().send(ownQueue_, SharedHandle<Message>(new SonarSignal(SonarPingReady)),
                              kPostTimeoutMs) != ResultOk) {
      ready_ = 1;
    }
  }
}

// ---- PingRequest -----------------------------------------------------------------------------

void SonarEngine::requestPing() {
  // takeReady leaves the flag cleared; if the chart is stopped or no ping was made and posted, it
  // is set again here, otherwise processPing sets it when done.
  if (!takeReady()) return;
  bool requested = false;
  {
    Mutex::Guard guard(lock_);
    if (range_.chartRunning != 0) requested = generatePing();
  }
  if (!requested) setReady(true);
}

bool SonarEngine::generatePing() {
  DemoSonarSource::DemoPing ping;
  // No demo ping available means nothing is posted and false is returned.
  if (!demo_.nextPing(ping)) return false;
  demo_.mapToRawPing(range_.rangeTop, range_.rangeBottom, rawPing_.data());
  QueueDirectory& queues = queueDirectory();
  // The depth and sensor triple are posted ahead of PingReady on the same queue; true is returned
  // only when PingReady itself was posted.
  queues.send(ownQueue_, SharedHandle<Message>(new SourceDepthMessage(ping.depth, 1, 0)), kPostTimeoutMs);
  const std::array<SensorValue, 3> sensors{SensorValue{ping.temperature, 1}, SensorValue{}, SensorValue{}};
  queues.send(ownQueue_, SharedHandle<Message>(new SourceTripleMessage(sensors)), kPostTimeoutMs);
  return queues.send(ownQueue_, SharedHandle<Message>(new SonarSignal(SonarPingReady)), kPostTimeoutMs) ==
         ResultOk;
}

// ---- PingReady -------------------------------------------------------------------------------

void SonarEngine::processPing() {
  // The fish alarms of this ping, sounded once the engine's lock is released: raising an alarm
  // takes the Alarms server's lock and may arm an event generator timer, whose lock comes before
  // this engine's.
  std::array<std::uint8_t, FishTracker::kMaxTargets> fishSounds;
  std::size_t fishSoundCount = 0;
  AlarmSound sound = nullptr;
  {
    Mutex::Guard guard(lock_);
    std::uint8_t pending;
    {
      // The save request is read and cleared under the kernel lock, but the save runs after that
      // lock is released.
      KernelLock::Guard kernel(kernelLock());
      pending = savePending_;
      savePending_ = 0;
    }
    if (pending != 0) saveSensitivityNow();

    const bool demo = demo_.isActive();
    if (demo) conditioner_.demoSensitivity(bottom_);

    const bool speed8 = range_.chartSpeed >= 8;
    const auto endPing = [&] {
      if (!speed8) {
        rawPing_.fill(0);
        depthColumn_.fill(0);
      }
      // The number of pings to skip after a drawn one is 8 minus the chart speed, capped at 8:
      // speed 5 skips 3 pings, and speed 8 or more draws every ping and keeps the buffers instead
      // of zeroing them.
      skip_ = static_cast<std::int16_t>(8 - std::min<std::uint16_t>(range_.chartSpeed, 8));
    };

    // received_ counts every ping, even with the sonar off; receivedAtRangeChange_ marks the count
    // when the range last changed.
    if (range_.chartRunning == 0) {
      // The sonar is off: nothing is drawn.
    } else if (receivedAtRangeChange_ >= received_) {
      // The first ping after a range change was made for the old range: counted, not drawn.
      endPing();
    } else if (skip_ != 0) {
      // A skipped ping leaves the buffers as they are.
      --skip_;
    } else {
      SignalState& state = conditioner_.state();
      resampleDepthColumn();

      // Digital depth.
      const float binSize = state.DigitalLL * kBinFactor;
      const BottomTracker::Result found =
          bottom_.track({rawPing_.data(), depthPerRawSample_, range_.rangeTop, range_.rangeBottom, channel_,
                         depthColumn_.data(), binSize, conditioner_.noiseMean(), conditioner_.maxNoiseValue()});
      bool valid = found.valid;
      float depth = found.digitalDepth;
      float rowDepth = depth;
      float surfaceDepth = found.surfaceDepth;
      if (demo) {
        valid = primaryDepth_.valid != 0;
        depth = primaryDepth_.value;
        // In demo mode a bottom within 2 ft above the range bottom is drawn at the range bottom:
        // depth 63 with bottom 64 gives 64 < 65, so row depth 64.
        rowDepth = range_.rangeBottom < depth + 2.0f ? range_.rangeBottom : depth;
        if (demo_.isGenerating()) surfaceDepth = kDemoSurfaceDepth;
      } else {
        // Outside demo mode the tracker's own depth becomes the primary depth that subscribers
        // receive.
        primaryDepth_ = SensorValue{depth, static_cast<std::uint8_t>(valid ? 1 : 0)};
      }
      if (!valid) surfaceDepth = 0.0f;
      state.bottomValid = valid ? 1 : 0;
      const std::int16_t surfaceRow = toRow(surfaceDepth, range_.rangeTop, depthPerRawSample_);
      // Without a valid bottom the surface depth is 0 and the bottom row is kNoBottomRow.
      const std::int16_t bottomRow = valid ? toRow(rowDepth, range_.rangeTop, depthPerRawSample_) : kNoBottomRow;
      lastSurfaceRow_ = surfaceRow;
      lastBottomRow_ = bottomRow;

      // When column processing is suspended (digital-only debug), the history, surface clarity and
      // colouring steps are skipped, and the views receive the raw samples uncoloured.
      const bool suspended = debug_.digitalOnly();
      if (!suspended) conditioner_.updateHistory(rawPing_.data());
      // Sent before colouring, so ColumnData subscribers receive amplitudes, not colour indexes.
      sendColumnData(bottomRow, surfaceRow);
      if (!suspended && (valid || options_.fishDepths == 0)) {
        conditioner_.surfaceClarity(rawPing_.data(), surfaceRow);
      }
      const std::uint32_t now = processed_;
      if (valid) {
        // Fish are looked for only when the bottom is valid; `now` (the drawn-ping count) tags the
        // fish found in this ping so forEachFishFrom can select them.
        fish_.detect(rawPing_.data(), kRawPingSamples, conditioner_.chartLine(), surfaceRow, bottomRow, now,
                     options_.fishSymbols != 0);
      }
      // The water column is blanked when fish symbols replace it, unless the debug option keeps
      // it.
      const bool blank = valid && options_.fishSymbols != 0 && !debug_.keepWaterColumn();
      if (!suspended) {
        // The views colour their own columns from the amplitudes, after shrinking them to their
        // height: colouring first and shrinking the colours would let the brighter colour win
        // and lose the band along the top of every echo.
        echoes_ = rawPing_;
        // colourPing overwrites rawPing_ in place, which is why the amplitudes were copied to
        // echoes_ first.
        conditioner_.colourPing(rawPing_.data(), 0, kRawPingSamples, surfaceRow, bottomRow, blank,
                                kRawPingSamples, false);
      }
      if (fishAlarm_ && alarmSound_ != nullptr) {
        // The callback and the sounds are copied while locked; the array is capped at kMaxTargets,
        // and the sounds are played only after the lock is released.
        sound = alarmSound_;
        fish_.forEachFishFrom(now, [&](FishTracker::Fish& fish) {
          // A ping records at most one fish per target it was following.
          if (fishSoundCount < fishSounds.size()) {
            fishSounds[fishSoundCount++] = fishSymbol(static_cast<int>(fish.sizeClass)).alarmSound;
          }
        });
      }
      paintViews(ViewPing{suspended ? rawPing_.data() : echoes_.data(), surfaceRow, bottomRow, blank}, !suspended);
      // Counts drawn pings only; fish tags depend on it, so it must advance after detection.
      ++processed_;
      endPing();
      // In demo mode storeSourceDepth has already sent the depth update.
      if (!demo) sendDepthUpdate();
      sendPingDone();
    }
    ++received_;
  }
  for (std::size_t i = 0; i < fishSoundCount; ++i) sound(fishSounds[i]);
  // Set last, after the alarms, so the next ping can start only once this one is fully done.
  setReady(true);
}

void SonarEngine::resampleDepthColumn() {
  SignalState& state = conditioner_.state();
  // In demo mode the depth column always spans 0 .. range bottom.
  if (demo_.isActive()) state.DigitalLL = range_.rangeBottom;
  // Nothing else sets the depth column's span in the emulator: without it the bins would have no
  // size, so the column then spans the range.
  if (!(state.DigitalLL > 0.0f)) state.DigitalLL = range_.rangeBottom;
  if (range_.rangeTop <= 0.0f) {
    resampleColumn(rawPing_.data(), kRawPingSamples, depthColumn_.data(), kDepthBins);
    return;
  }
  // Bins above the range top are zeroed and the raw ping is stretched over the rest. For top 10
  // and DigitalLL 100 a bin is 0.05 ft, so k = 200 and 1280 samples fill 1800 bins; a top beyond
  // DigitalLL clamps k to 2000 and leaves the column all zero.
  const std::int32_t k =
      std::clamp<std::int32_t>(roundNearest(range_.rangeTop / (state.DigitalLL * kBinFactor)), 0, kDepthBins);
  std::fill_n(depthColumn_.begin(), k, std::uint8_t{0});
  resampleColumn(rawPing_.data(), kRawPingSamples, depthColumn_.data() + k, kDepthBins - k);
}

// ---- Notifications -------------------------------------------------------------------------

void SonarEngine::post(QueueId queue, SharedHandle<Message> message) {
  // A notification that finds no room is lost; the next ping sends again.
  if (message) queueDirectory().send(queue, message, kPostTimeoutMs);
}

void SonarEngine::sendPingDone() {
  // Each subscriber receives its own message carrying the tag it subscribed with.
  const List& l = list(Notification::PingDone);
  for (std::int16_t i = 0; i < l.count(); ++i) {
    const auto tag = static_cast<std::uint16_t>(l.entry(i).tag);
    post(l.entry(i).queue, SharedHandle<Message>(new PingDoneMessage(tag)));
  }
}

void SonarEngine::sendDepthUpdate() {
  const List& l = list(Notification::DepthUpdate);
  for (std::int16_t i = 0; i < l.count(); ++i) {
    auto* message = new DepthUpdateMessage(static_cast<std::uint16_t>(l.entry(i).tag));
    if (message != nullptr) {
      message->primary = primaryDepth_;
      message->secondary = secondaryDepth_;
      // Tells the receiver which frequency the primary depth comes from.
      message->primaryIsFrequency0 = options_.frequencySelect == 0 ? 1 : 0;
    }
    post(l.entry(i).queue, SharedHandle<Message>(message));
  }
}

void SonarEngine::sendTriple() {
  const List& l = list(Notification::TripleUpdate);
  for (std::int16_t i = 0; i < l.count(); ++i) {
    post(l.entry(i).queue,
         SharedHandle<Message>(new TripleUpdateMessage(static_cast<std::uint16_t>(l.entry(i).tag), triple_)));
  }
}

void SonarEngine::sendValue() {
  const List& l = list(Notification::ValueUpdate);
  for (std::int16_t i = 0; i < l.count(); ++i) {
    post(l.entry(i).queue,
         SharedHandle<Message>(new ValueUpdateMessage(static_cast<std::uint16_t>(l.entry(i).tag), value_)));
  }
}

void SonarEngine::sendColumnData(std::int16_t bottomRow, std::int16_t surfaceRow) {
  const List& l = list(Notification::ColumnData);
  for (std::int16_t i = 0; i < l.count(); ++i) {
    const List::Entry& entry = l.entry(i);
    // No payload, a height below 1, or 1280 or more sends the whole ping with rows unchanged; any
    // other height re-samples the column and scales the rows, so 320 divides rows by 4.
    const int wanted = entry.payload ? entry.payload->columnHeight : kFullColumn;
    const bool whole = wanted < 1 || wanted >= kRawPingSamples;
    const int height = whole ? kRawPingSamples : wanted;
    auto* message = new ColumnDataMessage(static_cast<std::uint16_t>(entry.tag));
    if (message == nullptr) continue;
    SharedHandle<Message> held(message);
    message->samples = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(height));
    // If the sample array could not be made, this subscriber gets nothing for this ping.
    if (!message->samples) continue;
    resampleColumn(rawPing_.data(), kRawPingSamples, message->samples.data(), height);
    message->chartLine = static_cast<std::uint8_t>(conditioner_.chartLine());
    message->bottomRow = whole ? bottomRow : scaleRow(bottomRow, height);
    message->surfaceRow = whole ? surfaceRow : scaleRow(surfaceRow, height);
    message->rangeTop = range_.rangeTop;
    message->rangeBottom = range_.rangeBottom;
    message->sampleCount = static_cast<std::uint16_t>(height);
    message->flag = 0;
    post(entry.queue, held);
  }
}

void SonarEngine::sendSensitivity() {
  const List& l = list(Notification::SensitivityUpdate);
  // Computed once and sent to every subscriber.
  const auto percent = static_cast<std::uint16_t>(conditioner_.sensitivityPercent());
  for (std::int16_t i = 0; i < l.count(); ++i) {
    post(l.entry(i).queue, SharedHandle<Message>(
                               new SensitivityUpdateMessage(static_cast<std::uint16_t>(l.entry(i).tag), percent)));
  }
}

bool SonarEngine::subscribe(Notification which, QueueId queue, std::uint16_t tag, std::int16_t columnHeight) {
  // Rejects values beyond the six lists before any lock is taken.
  if (static_cast<int>(which) >= kNotificationLists) return false;
  Mutex::Guard guard(lock_);
  SharedHandle<Subscription> payload;
  // Only ColumnData entries carry a payload, which holds the wanted height; other lists store an
  // empty one.
  if (which == Notification::ColumnData) {
    payload = SharedHandle<Subscription>(new Subscription(columnHeight));
    if (!payload) return false;
  }
  // Under the kernel lock too: the tick's ping duty walks these lists inside its interrupt
  // bracket and must never find one half-changed.
  KernelLock::Guard consistent(kernelLock());
  // add fails when the list already holds two entries.
  return list(which).add(tag, queue, payload);
}

bool SonarEngine::unsubscribe(Notification which, QueueId queue, std::uint16_t tag) {
  if (static_cast<int>(which) >= kNotificationLists) return false;
  Mutex::Guard guard(lock_);
  KernelLock::Guard consistent(kernelLock());
  // Fails when no entry with this tag and queue exists.
  return list(which).remove(tag, queue);
}

// ---- Readings --------------------------------------------------------------------------------

SensorValue SonarEngine::readPrimaryDepth() {
  Mutex::Guard guard(lock_);
  return primaryDepth_;
}

std::array<SensorValue, 3> SonarEngine::readTriple() {
  Mutex::Guard guard(lock_);
  return triple_;
}

SensorValue SonarEngine::readValue() {
  Mutex::Guard guard(lock_);
  return value_;
}

SonarParameters SonarEngine::parameters() {
  // One lock covers the whole snapshot, so every value comes from the same processed ping: signal
  // state, bottom tracker regime and noise statistics.
  Mutex::Guard guard(lock_);
  const SignalState& signal = conditioner_.state();
  const BottomTracker::RegimeRecord& regime = bottom_.regime();
  SonarParameters p;
  p.BLen = signal.BLen;
  p.RcvInt = signal.RcvInt;
  p.CCor = signal.CCor;
  p.ChartDisc = signal.ChartDisc;
  p.NoiseDisc = signal.NoiseDisc;
  p.ChartLine = signal.ChartLine;
  p.DigLine = regime.DigLine;
  p.NoiseCount = regime.NoiseCount;
  p.CurrentNoiseCount = bottom_.currentNoiseCount();
  p.NoiseAverage = conditioner_.noiseMean();
  p.RS = signal.RS;
  p.SB = conditioner_.sensitivityBias();
  p.POS = signal.POS;
  p.TV = signal.brightCount;
  p.DigitalLL = signal.DigitalLL;
  p.LastValidDepth = regime.LastValidDepth;
  p.OldSurfaceDepth = regime.OldSurfaceDepth;
  p.MaxNoiseValue = conditioner_.maxNoiseValue();
  p.NoiseWindowLength = signal.NoiseWindowLength;
  return p;
}

}  // namespace r50

#include "sonar/SonarEngine.h"

#include <algorithm>
#include <cstring>

#include "foundation/Numeric.h"
#include "foundation/Random.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/KernelLock.h"
#include "kernel/QueueDirectory.h"
#include "sonar/ColumnResampler.h"
#include "sonar/FishSymbols.h"
#include "storage/DataStorage.h"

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
// Fish depths on the chart: font 9 in LCD colours 26 (body) and 27 (halo), 13 rows above the
// symbol and 10 columns before it.
constexpr FontId kFishDepthFont = 9;
constexpr ColourIndex kFishDepthBody = 26;
constexpr ColourIndex kFishDepthHalo = 27;
constexpr int kFishDepthRise = 13;
constexpr int kFishDepthLead = 10;

std::int16_t toRow(float depth, float rangeTop, float depthPerSample) {
  if (depthPerSample <= 0.0f) return 0;
  const std::int32_t row = roundNearest((depth - rangeTop) / depthPerSample);
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(row, -32768, 32767));
}

std::int16_t scaleRow(std::int16_t row, int height) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(row) * height / kRawPingSamples);
}

}  // namespace

SonarEngine::SonarEngine() {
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
  depthPerRawSample_ = (range_.rangeBottom - range_.rangeTop) * kRawSampleFactor;
  applyColumnOptions();
}

void SonarEngine::handle(const Message& message) {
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
  KernelLock::Guard guard(kernelLock());
  ready_ = ready ? 1 : 0;
}

bool SonarEngine::takeReady() {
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
  if (ready_ == 0) return;
  const bool demo = demo_.isActive();
  if (demo) {
    queueDirectory().send(ownQueue_, SharedHandle<Message>(new SonarSignal(SonarPingRequest)),
                          kPostTimeoutMs);
  }
  Random& random = sharedRandom();
  for (int i = 0; i < kNoiseWindowSamples; ++i) {
    noiseWindow_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random.next() % 20u);
  }
  noiseWindow_[kNoiseWindowSamples] = noiseWindow_[0];
  if (conditioner_.noiseUpdate(noiseWindow_.data(), bottom_, range_.chartRunning != 0, demo)) {
    sendSensitivity();
  }
  if (emptyPings_ && !demo) {
    // Without a source the chart still scrolls, on empty pings.
    ready_ = 0;
    if (queueDirectory().send(ownQueue_, SharedHandle<Message>(new SonarSignal(SonarPingReady)),
                              kPostTimeoutMs) != ResultOk) {
      ready_ = 1;
    }
  }
}

// ---- PingRequest -----------------------------------------------------------------------------

void SonarEngine::requestPing() {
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
  if (!demo_.nextPing(ping)) return false;
  demo_.mapToRawPing(range_.rangeTop, range_.rangeBottom, rawPing_.data());
  QueueDirectory& queues = queueDirectory();
  queues.send(ownQueue_, SharedHandle<Message>(new SourceDepthMessage(ping.depth, 1, 0)), kPostTimeoutMs);
  const std::array<SensorValue, 3> sensors{SensorValue{ping.temperature, 1}, SensorValue{}, SensorValue{}};
  queues.send(ownQueue_, SharedHandle<Message>(new SourceTripleMessage(sensors)), kPostTimeoutMs);
  return queues.send(ownQueue_, SharedHandle<Message>(new SonarSignal(SonarPingReady)), kPostTimeoutMs) ==
         ResultOk;
}

// ---- PingReady -------------------------------------------------------------------------------

void SonarEngine::processPing() {
  {
    Mutex::Guard guard(lock_);
    std::uint8_t pending;
    {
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
      skip_ = static_cast<std::int16_t>(8 - std::min<std::uint16_t>(range_.chartSpeed, 8));
    };

    if (range_.chartRunning == 0) {
      // The sonar is off: nothing is drawn.
    } else if (receivedAtRangeChange_ >= received_) {
      // The first ping after a range change was made for the old range: counted, not drawn.
      endPing();
    } else if (skip_ != 0) {
      --skip_;
    } else {
      SignalState& state = conditioner_.state();
      resampleDepthColumn();

      // Digital depth.
      const float binSize = state.DigitalLL * kBinFactor;
      const BottomTracker::Result found =
          bottom_.track(rawPing_.data(), depthPerRawSample_, range_.rangeTop, range_.rangeBottom, channel_,
                        depthColumn_.data(), binSize, conditioner_.noiseMean(), conditioner_.maxNoiseValue());
      bool valid = found.valid;
      float depth = found.digitalDepth;
      float rowDepth = depth;
      float surfaceDepth = found.surfaceDepth;
      if (demo) {
        valid = primaryDepth_.valid != 0;
        depth = primaryDepth_.value;
        rowDepth = range_.rangeBottom < depth + 2.0f ? range_.rangeBottom : depth;
        if (demo_.isGenerating()) surfaceDepth = kDemoSurfaceDepth;
      } else {
        primaryDepth_ = SensorValue{depth, static_cast<std::uint8_t>(valid ? 1 : 0)};
      }
      if (!valid) surfaceDepth = 0.0f;
      state.bottomValid = valid ? 1 : 0;
      const std::int16_t surfaceRow = toRow(surfaceDepth, range_.rangeTop, depthPerRawSample_);
      const std::int16_t bottomRow = valid ? toRow(rowDepth, range_.rangeTop, depthPerRawSample_) : kNoBottomRow;
      lastSurfaceRow_ = surfaceRow;
      lastBottomRow_ = bottomRow;

      const bool suspended = debug_.digitalOnly();
      if (!suspended) conditioner_.updateHistory(rawPing_.data());
      sendColumnData(bottomRow, surfaceRow);
      if (!suspended && (valid || options_.fishDepths == 0)) {
        conditioner_.surfaceClarity(rawPing_.data(), surfaceRow);
      }
      const std::uint32_t now = processed_;
      if (valid) {
        fish_.detect(rawPing_.data(), kRawPingSamples, conditioner_.chartLine(), surfaceRow, bottomRow, now,
                     options_.fishSymbols != 0);
      }
      if (!suspended) {
        const bool blank = valid && options_.fishSymbols != 0 && !debug_.keepWaterColumn();
        conditioner_.colourPing(rawPing_.data(), 0, kRawPingSamples, surfaceRow, bottomRow, blank,
                                kRawPingSamples, false);
      }
      if (fishAlarm_ && alarmSound_ != nullptr) {
        fish_.forEachFishFrom(now, [&](FishTracker::Fish& fish) {
          alarmSound_(fishSymbol(static_cast<int>(fish.sizeClass)).alarmSound);
        });
      }
      paintViews();
      ++processed_;
      endPing();
      if (!demo) sendDepthUpdate();
      sendPingDone();
    }
    ++received_;
  }
  setReady(true);
}

void SonarEngine::resampleDepthColumn() {
  SignalState& state = conditioner_.state();
  if (demo_.isActive()) state.DigitalLL = range_.rangeBottom;
  // Nothing else sets the depth column's span in the emulator: without it the bins would have no
  // size, so the column then spans the range.
  if (!(state.DigitalLL > 0.0f)) state.DigitalLL = range_.rangeBottom;
  if (range_.rangeTop <= 0.0f) {
    resampleColumn(rawPing_.data(), kRawPingSamples, depthColumn_.data(), kDepthBins);
    return;
  }
  const std::int32_t k =
      std::clamp<std::int32_t>(roundNearest(range_.rangeTop / (state.DigitalLL * kBinFactor)), 0, kDepthBins);
  std::fill_n(depthColumn_.begin(), k, std::uint8_t{0});
  resampleColumn(rawPing_.data(), kRawPingSamples, depthColumn_.data() + k, kDepthBins - k);
}

// ---- Chart views -----------------------------------------------------------------------------

void SonarEngine::refreshPixelMap() { graphicsRegistry().copyPixelMapTable(pixelMap_); }

std::uint8_t SonarEngine::backgroundPixel() {
  refreshPixelMap();
  return pixelMap_[conditioner_.palette().segment(1).background];
}

void SonarEngine::paintViews() {
  if (viewCount_ == 0) return;
  refreshPixelMap();
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    ChartView& view = *views_[static_cast<std::size_t>(i)];
    if (view.channel() != channel_ || !view.isBase()) continue;
    resampleColumn(rawPing_.data(), kRawPingSamples, scratch_.data(), view.height());
    view.paintColumn(scratch_.data(), pixelMap_);
  }
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    ChartView& view = *views_[static_cast<std::size_t>(i)];
    if (view.channel() != channel_ || view.isBase()) continue;
    view.paintMagnified(view.baseView()->writeColumn(), view.writeColumn());
  }
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    ChartView& view = *views_[static_cast<std::size_t>(i)];
    if (view.channel() != channel_) continue;
    view.advance(processed_, reversed_);
    if (options_.fishSymbols != 0) drawFish(view);
  }
}

void SonarEngine::drawFish(ChartView& view) {
  const std::uint32_t newest = view.newestTime();
  const int span = std::min<int>(view.visibleWidth(), view.paintedColumns());
  const std::uint32_t oldest = newest - static_cast<std::uint32_t>(std::max(span - 1, 0));
  const int topRow = view.isBase() ? 0 : view.topRow();
  // Fish depths are written into the ring, which reads the right way round only when it runs
  // forward in time.
  const bool depths = options_.fishDepths != 0 && !reversed_;
  Canvas canvas(depths ? view.surface() : SurfaceHandle{}, &graphicsRegistry());
  if (depths) {
    canvas.setFont(kFishDepthFont);
    canvas.setColourIndex(1, kFishDepthBody);
    canvas.setColourIndex(2, kFishDepthHalo);
  }
  fish_.forEachFishFrom(oldest, [&](FishTracker::Fish& fish) {
    fish.drawn = true;
    if (view.depthPerRow() <= 0.0f) return;
    const int row = roundNearest(fish.depth / view.depthPerRow()) - topRow;
    if (row < 0 || row >= view.height()) return;
    const int age = static_cast<int>(newest - fish.timeStamp);
    const FishSymbol& symbol = fishSymbol(static_cast<int>(fish.sizeClass) + view.zoomStep());
    view.drawSymbol(symbol, age, row, pixelMap_);
    const int textRow = row - kFishDepthRise;
    if (!depths || textRow < 0 || textRow >= view.height()) return;
    // Ten columns before the symbol's left edge, in the display unit.
    const int textAge = age + symbol.width + kFishDepthLead;
    if (textAge >= view.paintedColumns()) return;
    const float depth = (fish.depth + fish_.rangeTop() + fish_.depthOffset()) * depthUnitFactor_;
    canvas.drawTextWrapped(Point{view.ringColumn(textAge), textRow}, String::fromInt32(roundNearest(depth)));
  });
}

void SonarEngine::setDepthDisplay(float keelOffset, float unitFactor) {
  Mutex::Guard guard(lock_);
  keelOffset_ = keelOffset;
  depthUnitFactor_ = unitFactor > 0.0f ? unitFactor : 1.0f;
  configureFish();
}

SharedHandle<ChartView> SonarEngine::createView(std::int16_t visibleWidth, std::int16_t visibleHeight,
                                                std::int16_t zoomStep, std::int16_t topRow,
                                                std::int16_t channel, bool isBase) {
  Mutex::Guard guard(lock_);
  if (viewCount_ >= kMaxViews || visibleWidth <= 0 || visibleHeight <= 0) return {};
  // A column is never taller than the ping it is made from.
  if (visibleHeight + (isBase ? 0 : ChartView::kZoomExtraRows) > kRawPingSamples) return {};
  SharedHandle<ChartView> base;
  if (!isBase) {
    for (std::int16_t i = 0; i < viewCount_ && !base; ++i) {
      ChartView* candidate = views_[static_cast<std::size_t>(i)];
      if (candidate->isBase() && candidate->channel() == channel) base = SharedHandle<ChartView>(candidate);
    }
    if (!base) return {};
  }
  SharedHandle<ChartView> view(new ChartView);
  if (!view || !view->make(visibleWidth, visibleHeight, zoomStep, topRow, channel, base)) return {};
  views_[static_cast<std::size_t>(viewCount_++)] = view.get();
  view->engine_ = this;
  const float range = range_.rangeBottom - range_.rangeTop;
  view->depthPerRow_ = isBase ? range / static_cast<float>(view->height())
                              : base->depthPerRow_ / static_cast<float>(1 << view->magnification());
  view->restart(processed_, backgroundPixel());
  if (!isBase) {
    // A new zoomed view shows what its base view already holds.
    const int columns = std::min<int>(view->width(), base->paintedColumns());
    for (int age = columns - 1; age >= 0; --age) {
      view->paintMagnified(base->ringColumn(age), view->writeColumn());
      view->advance(base->newestTime() - static_cast<std::uint32_t>(age), reversed_);
    }
  }
  return view;
}

void SonarEngine::moveView(ChartView& view, std::int16_t topRow) {
  Mutex::Guard guard(lock_);
  view.topRow_ = topRow;
  if (view.isBase()) return;
  const ChartView& base = *view.baseView();
  const int columns = std::min(view.paintedColumns(), base.paintedColumns());
  for (int age = 0; age < columns; ++age) view.paintMagnified(base.ringColumn(age), view.ringColumn(age));
  if (options_.fishSymbols != 0) drawFish(view);
}

void SonarEngine::copyView(const ChartView& view, std::uint8_t* out, int stride) {
  Mutex::Guard guard(lock_);
  view.copyVisible(out, stride);
}

void SonarEngine::drawView(const ChartView& view, Canvas& canvas, int x, int y) {
  Mutex::Guard guard(lock_);
  view.drawOn(canvas, x, y);
}

int SonarEngine::viewCount() {
  Mutex::Guard guard(lock_);
  return viewCount_;
}

void SonarEngine::unregisterView(ChartView& view) {
  Mutex::Guard guard(lock_);
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    if (views_[static_cast<std::size_t>(i)] != &view) continue;
    for (std::int16_t j = i; j + 1 < viewCount_; ++j) {
      views_[static_cast<std::size_t>(j)] = views_[static_cast<std::size_t>(j + 1)];
    }
    views_[static_cast<std::size_t>(--viewCount_)] = nullptr;
    return;
  }
}

void SonarEngine::setChartDirection(bool reversed) {
  Mutex::Guard guard(lock_);
  if (reversed == reversed_) return;
  reversed_ = reversed;
  for (std::int16_t i = 0; i < viewCount_; ++i) {
    views_[static_cast<std::size_t>(i)]->restart(processed_, backgroundPixel());
  }
}

// ---- Notifications -------------------------------------------------------------------------

void SonarEngine::post(QueueId queue, SharedHandle<Message> message) {
  // A notification that finds no room is lost; the next ping sends again.
  if (message) queueDirectory().send(queue, message, kPostTimeoutMs);
}

void SonarEngine::sendPingDone() {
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
    const int wanted = entry.payload ? entry.payload->columnHeight : kFullColumn;
    const bool whole = wanted < 1 || wanted >= kRawPingSamples;
    const int height = whole ? kRawPingSamples : wanted;
    auto* message = new ColumnDataMessage(static_cast<std::uint16_t>(entry.tag));
    if (message == nullptr) continue;
    SharedHandle<Message> held(message);
    message->samples = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(height));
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
  const auto percent = static_cast<std::uint16_t>(conditioner_.sensitivityPercent());
  for (std::int16_t i = 0; i < l.count(); ++i) {
    post(l.entry(i).queue, SharedHandle<Message>(
                               new SensitivityUpdateMessage(static_cast<std::uint16_t>(l.entry(i).tag), percent)));
  }
}

bool SonarEngine::subscribe(Notification which, QueueId queue, std::uint16_t tag, std::int16_t columnHeight) {
  if (static_cast<int>(which) >= kNotificationLists) return false;
  Mutex::Guard guard(lock_);
  SharedHandle<Subscription> payload;
  if (which == Notification::ColumnData) {
    payload = SharedHandle<Subscription>(new Subscription(columnHeight));
    if (!payload) return false;
  }
  return list(which).add(tag, queue, payload);
}

bool SonarEngine::unsubscribe(Notification which, QueueId queue, std::uint16_t tag) {
  if (static_cast<int>(which) >= kNotificationLists) return false;
  Mutex::Guard guard(lock_);
  return list(which).remove(tag, queue);
}

// ---- Settings --------------------------------------------------------------------------------

void SonarEngine::store(int record, const std::uint8_t* bytes, std::size_t length) {
  dataStorage().store(record, 0, bytes, length);
}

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
  fish_.configure(depthPerRawSample_, range_.rangeTop, keelOffset_, options_.fishDepths != 0);
}

void SonarEngine::applyColumnOptions() {
  conditioner_.setAutomaticChartFeatures(options_.automaticChartFeatures != 0);
  conditioner_.setFishDepths(options_.fishDepths != 0);
  conditioner_.applyColumnOptions();
  applyPalette();
  configureFish();
}

void SonarEngine::setSonarOptions(const SonarOptions& options) {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kSonarOptionsBytes];
  encode(options, bytes);
  store(SonarOptionsRecord, bytes, sizeof bytes);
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
  std::uint8_t bytes[kSonarOptionsBytes];
  SonarOptions options;
  decode(bytes, read(SonarOptionsRecord, bytes, sizeof bytes), options);
  return options;
}

void SonarEngine::setChartOptions(const ChartOptions& options) {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kChartOptionsBytes];
  encode(options, bytes);
  store(ChartOptionsRecord, bytes, sizeof bytes);
  conditioner_.setChartOptions(options);
  applyColumnOptions();
}

ChartOptions SonarEngine::getChartOptions() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kChartOptionsBytes];
  ChartOptions options;
  decode(bytes, read(ChartOptionsRecord, bytes, sizeof bytes), options);
  return options;
}

void SonarEngine::setSecondChartOptions(const ChartOptions& options) {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kChartOptionsBytes];
  encode(options, bytes);
  store(SecondChartOptionsRecord, bytes, sizeof bytes);
}

ChartOptions SonarEngine::getSecondChartOptions() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kChartOptionsBytes];
  ChartOptions options;
  decode(bytes, read(SecondChartOptionsRecord, bytes, sizeof bytes), options);
  return options;
}

void SonarEngine::setRange(const RangeRecord& range) {
  Mutex::Guard guard(lock_);
  applyRange(range);
}

void SonarEngine::applyRange(const RangeRecord& requested) {
  RangeRecord range = requested;
  range.rangeBottom = std::min(range.rangeBottom, RangeRecord::kMaximumBottom);
  const RangeRecord old = range_;
  std::uint8_t bytes[kRangeRecordBytes];
  encode(range, bytes);
  if (range.rangeTop == old.rangeTop && range.rangeBottom == old.rangeBottom) {
    store(RangeRecordId, bytes, sizeof bytes);
    range_ = range;
  } else {
    const bool restart = !(old.rangeTop == 0.0f && range.rangeTop == 0.0f);
    receivedAtRangeChange_ = received_;
    store(RangeRecordId, bytes, sizeof bytes);
    range_ = range;
    depthPerRawSample_ = (range_.rangeBottom - range_.rangeTop) * kRawSampleFactor;
    conditioner_.restartHistories();
    configureFish();
    // Every view's depth per row follows the new range; a base view keeps its picture only
    // when the top stays at the surface (the page's zoom follows the new bottom).
    const float span = range_.rangeBottom - range_.rangeTop;
    for (std::int16_t i = 0; i < viewCount_; ++i) {
      ChartView& view = *views_[static_cast<std::size_t>(i)];
      if (view.isBase()) view.depthPerRow_ = span / static_cast<float>(view.height());
    }
    for (std::int16_t i = 0; i < viewCount_; ++i) {
      ChartView& view = *views_[static_cast<std::size_t>(i)];
      if (!view.isBase()) {
        view.depthPerRow_ = view.baseView()->depthPerRow_ / static_cast<float>(1 << view.magnification());
      }
    }
    if (restart) restartChart();
  }
  // Chart speed: 8 processes every ping; a slower speed never waits longer than it asks for.
  if (range_.chartSpeed >= 8) {
    skip_ = 0;
  } else {
    skip_ = std::min<std::int16_t>(skip_, static_cast<std::int16_t>(8 - range_.chartSpeed));
  }
  if (range_.chartRunning == 0) {
    conditioner_.state().bottomValid = 0;
    primaryDepth_.valid = 0;
    sendDepthUpdate();
  }
}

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
  conditioner_.setSavedSensitivity(configuration.sensitivityPercent, conditioner_.sensitivityBias());
  // As a range change that restarts the chart: the ping in flight is not drawn.
  receivedAtRangeChange_ = received_;
  conditioner_.restartHistories();
  restartChart();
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
  std::uint8_t bytes[kRangeRecordBytes];
  RangeRecord range;
  decode(bytes, read(RangeRecordId, bytes, sizeof bytes), range);
  return range;
}

void SonarEngine::setSimulator(const SimulatorRecord& simulator) {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kSimulatorBytes];
  encode(simulator, bytes);
  store(SimulatorRecordId, bytes, sizeof bytes);
  simulator_ = simulator;
  demo_.applySetting(simulator.on != 0, simulator.chartUsed);
}

SimulatorRecord SonarEngine::getSimulator() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kSimulatorBytes];
  SimulatorRecord simulator;
  decode(bytes, read(SimulatorRecordId, bytes, sizeof bytes), simulator);
  return simulator;
}

namespace {
void encodeU32(std::uint32_t value, std::uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t decodeU32(const std::uint8_t* in) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}
}  // namespace

void SonarEngine::setPalette(std::uint32_t number) {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[4];
  encodeU32(number, bytes);
  store(PaletteRecord, bytes, sizeof bytes);
  conditioner_.setPaletteNumber(static_cast<std::int32_t>(number));
  applyColumnOptions();
}

std::uint32_t SonarEngine::getPalette() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[4];
  return read(PaletteRecord, bytes, sizeof bytes) == sizeof bytes ? decodeU32(bytes) : 0;
}

void SonarEngine::setDebugOptions(const DebugOptions& options) {
  Mutex::Guard guard(lock_);
  store(DebugOptionsRecord, options.bytes.data(), options.bytes.size());
  debug_ = options;
  conditioner_.setDebug(debug_.freezeChartDisc(), debug_.overrideChartDisc(), discriminationOverride_);
}

DebugOptions SonarEngine::getDebugOptions() {
  Mutex::Guard guard(lock_);
  DebugOptions options;
  std::uint8_t bytes[kDebugOptionsBytes];
  if (read(DebugOptionsRecord, bytes, sizeof bytes) == sizeof bytes) {
    std::memcpy(options.bytes.data(), bytes, sizeof bytes);
  }
  return options;
}

void SonarEngine::setDiscriminationOverride(std::int16_t value) {
  Mutex::Guard guard(lock_);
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
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[4];
  encodeU32(mode, bytes);
  store(TransducerModeRecord, bytes, sizeof bytes);
  // The emulator has one channel: any change of the effective type selects channel 0.
  transducerMode_ = mode;
  channel_ = 0;
}

std::uint32_t SonarEngine::getTransducerMode() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[4];
  return read(TransducerModeRecord, bytes, sizeof bytes) == sizeof bytes ? decodeU32(bytes) : 2;
}

void SonarEngine::setTransducerType(std::uint32_t type) {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[4];
  encodeU32(type, bytes);
  store(TransducerTypeRecord, bytes, sizeof bytes);
  transducerType_ = type;
  channel_ = 0;
}

std::uint32_t SonarEngine::getTransducerType() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[4];
  return read(TransducerTypeRecord, bytes, sizeof bytes) == sizeof bytes ? decodeU32(bytes) : 0;
}

bool SonarEngine::setUserPalette(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length < ColumnPalette::kBlockBytes) return false;
  Mutex::Guard guard(lock_);
  store(UserPaletteRecord, data, ColumnPalette::kBlockBytes);
  if (conditioner_.palette().setUserPalette(data) && conditioner_.palette().number() == 5) applyColumnOptions();
  return true;
}

bool SonarEngine::setUserRegions(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr || length < 3 * ColumnPalette::kBlockBytes) return false;
  Mutex::Guard guard(lock_);
  store(UserRegionsRecord, data, 3 * ColumnPalette::kBlockBytes);
  if (conditioner_.palette().setUserRegions(data) && conditioner_.palette().number() == 7) applyColumnOptions();
  return true;
}

void SonarEngine::setSavedSensitivity(const SavedSensitivity& saved) {
  Mutex::Guard guard(lock_);
  conditioner_.setSavedSensitivity(saved.percent, saved.bias);
  KernelLock::Guard kernel(kernelLock());
  savePending_ = 1;
}

SavedSensitivity SonarEngine::getSavedSensitivity() {
  Mutex::Guard guard(lock_);
  std::uint8_t bytes[kSavedSensitivityBytes];
  SavedSensitivity saved;
  decode(bytes, read(SavedSensitivityRecord, bytes, sizeof bytes), saved);
  return saved;
}

void SonarEngine::saveSensitivityNow() {
  std::uint8_t bytes[kSavedSensitivityBytes];
  encode(SavedSensitivity{conditioner_.savedSensitivity(), conditioner_.sensitivityBias()}, bytes);
  store(SavedSensitivityRecord, bytes, sizeof bytes);
}

bool SonarEngine::adjustSensitivity(std::int32_t delta) {
  Mutex::Guard guard(lock_);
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

void SonarEngine::reloadSettings() {
  setSonarOptions(getSonarOptions());
  setChartOptions(getChartOptions());
  setPalette(getPalette());
  setRange(getRange());
  setDebugOptions(getDebugOptions());
  setSimulator(getSimulator());
  setSavedSensitivity(getSavedSensitivity());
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

}  // namespace r50

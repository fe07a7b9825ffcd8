#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "foundation/SubscriberList.h"
#include "kernel/Message.h"
#include "kernel/Mutex.h"
#include "graphics/ColourSlot.h"
#include "graphics/FontTable.h"
#include "kernel/QueueId.h"
#include "sonar/BottomTracker.h"
#include "sonar/ChartView.h"
#include "sonar/DemoSonarSource.h"
#include "sonar/FishTracker.h"
#include "sonar/SignalConditioner.h"
#include "sonar/SonarBuffers.h"
#include "sonar/SonarMessages.h"
#include "sonar/SonarPort.h"
#include "sonar/SonarSettings.h"
#include "sonar/ViewColumn.h"

namespace r50 {

class Canvas;

// The sonar engine: turns pings into the chart, the digital depth, the fish and the sensor
// values, and tells its subscribers. One object for the whole run, owned by the `Sonar` task
// (priority 190, component 20), which processes the pings; the tick's 50 ms duty requests them.
//
// Every field is guarded by the engine's mutex except the ready flag, which the tick reads inside
// the interrupt bracket and which is therefore kept under the kernel lock.
//
// Depths are feet. The raw ping covers range top .. range bottom in 1280 samples; the depth
// column covers 0 .. DigitalLL in 2000 bins.
class SonarEngine : public HeapObject, public SonarPort {
 public:
  // Which notification a subscription asks for.
  enum class Notification : std::uint8_t {
    PingDone = 0,
    DepthUpdate = 1,
    TripleUpdate = 2,
    ValueUpdate = 3,
    ColumnData = 4,
    SensitivityUpdate = 5,
  };
  static constexpr int kNotificationLists = 6;
  static constexpr std::int16_t kSubscribersPerList = 2;
  static constexpr int kMaxViews = 4;
  // Notifications and the engine's posts to itself wait this long for room in a queue.
  static constexpr std::int32_t kPostTimeoutMs = 12000;
  // The whole ping, unchanged, for a ColumnData subscriber.
  static constexpr std::int16_t kFullColumn = -1;

  SonarEngine();
  ~SonarEngine();
  SonarEngine(const SonarEngine&) = delete;
  SonarEngine& operator=(const SonarEngine&) = delete;

  // Engine start, the first thing the Sonar task does: the task's own queue, the defaults of the
  // options and range, the palette.
  void start(QueueId ownQueue);
  // The Sonar task's dispatch: messages of component 20 with a handled code; others are ignored.
  void handle(const Message& message);
  // The tick's 50 ms duty, inside the interrupt bracket.
  void pingTick();

  // The factory test screen's transmit and sensitivity configuration.
  struct TestConfiguration {
    bool emptyPings = true;
    std::int16_t channel = 0;
    std::uint16_t BLen = 300;
    std::uint16_t spareParameter = 200;
    std::uint16_t duty = 0;  // at most 99
    std::uint16_t RcvInt = 150;
    std::uint16_t CCor = 0;
    std::uint16_t NoiseWindowLength = 20;
    std::uint16_t sensitivityPercent = 100;
  };
  // Applies a test configuration; the chart starts again as after a range change.
  void setTestConfiguration(const TestConfiguration& configuration);
  // The factory test's flag (kept only).
  void setTestFlag(bool on);
  std::uint16_t testDuty();

  // Subscriptions: false when the list already holds two, or the entry is not there to remove.
  // `columnHeight` is the height a ColumnData subscriber wants its columns re-sampled to
  // (kFullColumn, or 1280 and more: the raw ping unchanged).
  bool subscribe(Notification list, QueueId queue, std::uint16_t tag,
                 std::int16_t columnHeight = kFullColumn);
  bool unsubscribe(Notification list, QueueId queue, std::uint16_t tag);

  // Settings: each Set stores its record and then applies it; each Get reads the record and
  // falls back to the default when it is missing or short.
  void setSonarOptions(const SonarOptions& options) override;
  SonarOptions getSonarOptions() override;
  void setChartOptions(const ChartOptions& options);
  ChartOptions getChartOptions();
  void setRange(const RangeRecord& range) override;
  RangeRecord getRange() override;
  void setSimulator(const SimulatorRecord& simulator);
  SimulatorRecord getSimulator() override;
  void setPalette(std::uint32_t number);
  std::uint32_t getPalette();
  void setDebugOptions(const DebugOptions& options);
  DebugOptions getDebugOptions() override;
  // Transducer type mode (record 70, engine initial value 2; kChosenTransducerType selects the
  // type of record 72). The effective type is the mode's, or the chosen type under that mode; a
  // call that changes it selects channel 0 again and, with the engine's lock released, calls the
  // transducer-changed callback so that the menus are rebuilt.
  static constexpr std::uint32_t kChosenTransducerType = 3;
  void setTransducerMode(std::uint32_t mode);
  std::uint32_t getTransducerMode();
  void setTransducerType(std::uint32_t type);
  std::uint32_t getTransducerType();
  using TransducerChanged = void (*)();
  void setTransducerChanged(TransducerChanged changed);
  // 780 bytes (record 73) and 2340 bytes (record 74); shorter data is refused (false).
  bool setUserPalette(const std::uint8_t* data, std::size_t length);
  bool setUserRegions(const std::uint8_t* data, std::size_t length);
  // The saved sensitivity of record 77, loaded by the settings layer at start-up.
  void setSavedSensitivity(const SavedSensitivity& saved);
  SavedSensitivity getSavedSensitivity();
  // Moves the sensitivity by `delta` percent; true when it was clamped.
  bool adjustSensitivity(std::int32_t delta);
  // How fish depths are written on the chart: the keel offset (feet, added to every depth) and
  // the display unit's factor (1.0 feet, 1/6 fathoms, 0.3048 metres).
  void setDepthDisplay(float keelOffset, float unitFactor);
  // Each fish depth is written in this font and these LCD colours, its text's top row
  // kFishDepthRise rows above the symbol's row and its first column kFishDepthLead columns before
  // the symbol's left edge.
  static constexpr FontId kFishDepthFont = 9;
  static constexpr ColourIndex kFishDepthBody = 26;
  static constexpr ColourIndex kFishDepthHalo = 27;
  static constexpr int kFishDepthRise = 13;
  static constexpr int kFishDepthLead = 10;
  // The event generator hands its alarm settings over; the engine uses the fish alarm flag.
  void setFishAlarm(bool enabled);
  // The discrimination override value (0..5) and the ping period, set by the debug page.
  void setDiscriminationOverride(std::int16_t value);
  void setPingPeriod(std::int16_t period);
  std::int16_t pingPeriod();

  // Reads every stored setting and sets it again (start-up and "Reset Options").
  void reloadSettings();

  // The source values as last stored.
  SensorValue readPrimaryDepth();
  std::array<SensorValue, 3> readTriple();
  SensorValue readValue();
  std::uint8_t signalQuality() const { return 255; }

  // Chart views (at most four). A zoomed view needs a base view of the same channel. Null when
  // four exist, the size is not positive or the bitmap taller than a ping (1280 rows), there is no
  // base view, or the graphics budget or the heap is exhausted.
  SharedHandle<ChartView> createView(std::int16_t visibleWidth, std::int16_t visibleHeight,
                                     std::int16_t zoomStep, std::int16_t topRow, std::int16_t channel,
                                     bool isBase) override;
  // Moves a zoomed view's window within its base view and repaints it from the base view.
  void moveView(ChartView& view, std::int16_t topRow) override;
  // Copies the visible part of a view in screen order, newest column at the right, onto a page's
  // canvas at (x, y); under the engine lock, so the picture is never half-painted.
  void drawView(const ChartView& view, Canvas& canvas, int x, int y) override;
  // The same into a buffer of pixel values (see ChartView::copyVisible).
  void copyView(const ChartView& view, std::uint8_t* out, int stride);
  int viewCount();
  // Chart direction: columns written right to left (false, normal) or left to right.
  void setChartDirection(bool reversed);

  // A callback that raises the fish alarm of a symbol (its sound number, which is the alarm
  // type: 3..6), once for every fish a ping found. Called on the Sonar task with the engine's
  // lock released.
  using AlarmSound = void (*)(std::uint8_t sound);
  void setAlarmSound(AlarmSound play);

  // The signal state of the newest ping, read under the engine lock.
  SonarParameters parameters() override;

  // Inspection, for the diagnostics page and tests (take the engine lock around a series of
  // reads with lock()).
  Mutex& lock() { return lock_; }
  SignalConditioner& conditioner() { return conditioner_; }
  BottomTracker& bottomTracker() { return bottom_; }
  FishTracker& fishTracker() { return fish_; }
  DemoSonarSource& demoSource() { return demo_; }
  const RangeRecord& range() const { return range_; }
  const SonarOptions& sonarOptions() const { return options_; }
  float depthPerRawSample() const { return depthPerRawSample_; }
  std::uint32_t pingsProcessed() const { return processed_; }
  std::uint32_t pingsReceived() const { return received_; }
  std::int16_t skipCounter() const { return skip_; }
  // The receive channel the pings are processed on.
  std::int16_t channel() const { return channel_; }
  bool bottomValid() const { return conditioner_.state().bottomValid != 0; }
  // The rows of the last processed ping, in raw samples.
  std::int16_t lastBottomRow() const { return lastBottomRow_; }
  std::int16_t lastSurfaceRow() const { return lastSurfaceRow_; }
  bool isReady() const;

 private:
  friend class ChartView;

  struct Subscription : HeapObject {
    explicit Subscription(std::int16_t height) : columnHeight(height) {}
    std::int16_t columnHeight;
  };
  using List = SubscriberList<Subscription>;

  // Message handlers.
  void processPing();
  void requestPing();
  bool generatePing();
  void storeSourceDepth(const SourceDepthMessage& message);

  // Notifications (engine lock held).
  void post(QueueId queue, SharedHandle<Message> message);
  void sendPingDone();
  void sendDepthUpdate();
  void sendTriple();
  void sendValue();
  void sendColumnData(std::int16_t bottomRow, std::int16_t surfaceRow);
  void sendSensitivity();
  List& list(Notification which) { return lists_[static_cast<std::size_t>(which)]; }

  // Processing steps (engine lock held).
  void resampleDepthColumn();
  // One column of the processed ping into every view. Each base view colours the ping at its own
  // height, unless `coloured` is false (column processing suspended: the views then show the
  // samples as they are); the zoomed views magnify their base view's new column.
  void paintViews(const ViewPing& ping, bool coloured);
  void drawFish(ChartView& view);
  void applyColumnOptions();
  void applyPalette();
  void refreshPixelMap();
  std::uint8_t backgroundPixel();
  void configureFish();
  void applyRange(const RangeRecord& range);
  void restartChart();
  void saveSensitivityNow();
  std::uint32_t effectiveTransducerType() const;
  // After a transducer setting changed: true, and channel 0 selected, when the effective type is
  // no longer `before`.
  bool followTransducerType(std::uint32_t before);
  void setReady(bool ready);
  bool takeReady();

  // Settings storage.
  void store(int record, const std::uint8_t* bytes, std::size_t length);
  // The record's bytes into `out` (at most `length`); the number of bytes read, 0 when missing.
  std::size_t read(int record, std::uint8_t* out, std::size_t length);
  // A record of one of the kinds of SonarSettings.h: stored encoded; read back decoded, or the
  // kind's default when it is missing or short.
  template <class Record>
  void storeRecord(int record, const Record& value);
  template <class Record>
  Record readRecord(int record);
  // A record that holds one little-endian u32; `fallback` when it is missing or short.
  void storeWord(int record, std::uint32_t value);
  std::uint32_t readWord(int record, std::uint32_t fallback);

  void unregisterView(ChartView& view);

  Mutex lock_;
  QueueId ownQueue_ = QueueId::none();
  std::array<List, kNotificationLists> lists_;
  SonarOptions options_;
  RangeRecord range_;
  SimulatorRecord simulator_;
  DebugOptions debug_;
  std::uint32_t transducerMode_ = 2;
  std::uint32_t transducerType_ = 0;
  bool fishAlarm_ = false;
  float keelOffset_ = 0.0f;
  std::uint16_t testDuty_ = 0;
  bool testFlag_ = false;
  float depthUnitFactor_ = 1.0f;
  std::int16_t discriminationOverride_ = 0;
  std::int16_t pingPeriod_ = 200;
  AlarmSound alarmSound_ = nullptr;
  TransducerChanged transducerChanged_ = nullptr;

  FishTracker fish_;
  BottomTracker bottom_;
  SignalConditioner conditioner_;
  DemoSonarSource demo_;
  std::int16_t channel_ = 0;

  std::array<ChartView*, kMaxViews> views_{};
  std::int16_t viewCount_ = 0;

  std::array<std::uint8_t, kRawPingSamples> rawPing_{};
  std::array<std::uint8_t, kDepthBins> depthColumn_{};
  // The processed ping's amplitudes before colouring, which the views colour at their height.
  std::array<std::uint8_t, kRawPingSamples> echoes_{};
  // The noise window and the byte after it.
  std::array<std::uint8_t, kNoiseWindowSamples + 1> noiseWindow_{};
  // Scratch column for re-sampling to a view's or subscriber's height.
  std::array<std::uint8_t, kRawPingSamples> scratch_{};
  std::int16_t skip_ = 0;

  SensorValue primaryDepth_;
  SensorValue secondaryDepth_;
  std::array<SensorValue, 3> triple_{};
  SensorValue value_;
  float depthPerRawSample_ = 0.0f;

  std::uint32_t processed_ = 0;
  std::uint32_t received_ = 0;
  std::uint32_t receivedAtRangeChange_ = 0;
  // Under the kernel lock.
  std::uint8_t ready_ = 1;
  std::uint8_t savePending_ = 0;
  bool reversed_ = false;
  bool emptyPings_ = true;
  std::int16_t lastBottomRow_ = 0;
  std::int16_t lastSurfaceRow_ = 0;
  // The graphics registry's pixel map table (colour index to pixel value), as of the last ping.
  std::uint8_t pixelMap_[256] = {};
};

// The device's one sonar engine, made on first use.
SonarEngine& sonarEngine();

// The Sonar task: starts the engine, registers component 20 and serves its queue for ever.
void sonarTaskEntry(void* argument);

}  // namespace r50

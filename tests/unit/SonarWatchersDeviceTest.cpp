// The sonar watchers on the running unit in virtual time: the depth alarms from depth reports,
// the demo mode of a unit whose flash has it switched on (restart, notice, layouts), the
// automatic range on the demo picture from a fresh flash, and the trip distance.
//
// A test program of its own: these runs find the group manager through the component directory,
// and the services' in-process tests register one in the test program itself, which a unit
// forked from it would find before its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/platform/MemoryFlashFile.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/QueueDirectory.h"
#include "servers/KeyServer.h"
#include "services/Alarms.h"
#include "services/Audio.h"
#include "services/ResetOptions.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"
#include "tests/services/UnitRun.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuPort.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

std::uint32_t now() { return Kernel::instance().clock().milliseconds(); }

// The calling task sleeps until the device clock reads `ms` (waits end on the 100 ms duty).
void sleepUntil(std::uint32_t ms) {
  static MessageQueue* nap = new MessageQueue;
  while (now() < ms) nap->wait(100);
}

void waitForTheSonarLink() {
  while (!eventGenerator().startupSteps().sonarLinked) pauseTask(100);
}

QueueId sonarQueue() {
  QueueId queue = QueueId::none();
  ComponentInfo info;
  componentDirectory().lookup(SonarId, queue, info);
  return queue;
}

// Stands in for the group manager: logs the requests the watchers and the alarms send, with the
// device time. Redraw requests and the rest are not logged.
void groupManagerEntry(void*) {
  auto* queue = new MessageQueue;
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  for (;;) {
    SharedHandle<Message> message = queue->receive();
    if (!message || message->componentId != GroupManagerId) continue;
    const unsigned t = now();
    if (const auto* layout = dynamic_cast<const SetLayoutMessage*>(message.get())) {
      unitLog.add("layout %d %d @%u", int(layout->mode), int(layout->page), t);
    } else if (const auto* word = dynamic_cast<const WordMessage*>(message.get());
               word != nullptr && message->code == SetLanguageCode) {
      unitLog.add("language %u @%u", unsigned(word->value), t);
    } else if (message->code == RefreshAllCode) {
      unitLog.add("refresh @%u", t);
    } else if (const auto* window = dynamic_cast<const WindowIdentityMessage*>(message.get())) {
      unitLog.add("%s %u/%u/%u @%u", window->code == OpenWindowCode ? "open" : "close",
                  unsigned(window->identity.category), unsigned(window->identity.group),
                  unsigned(window->identity.id), t);
    }
  }
}

const TaskRow kLoggingGroupManager{100, &groupManagerEntry, nullptr, true, 10240, "GroupManager"};

// A flash file holding the given settings records, saved as the unit saves its store.
std::string flashWith(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& records) {
  char folder[] = "/tmp/r50-watchers-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return {};
  const std::string path = std::string(folder) + "/unit.dat";
  DataStorage store;
  platform::MemoryFlashFile memory;
  store.useFlash(&memory);
  for (const auto& [id, bytes] : records) store.store(id, 0, bytes.data(), bytes.size());
  store.save();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(memory.bytes().data()), static_cast<std::streamsize>(memory.bytes().size()));
  return path;
}

std::vector<std::uint8_t> encoded(const AlarmSettings& settings) {
  std::vector<std::uint8_t> bytes(AlarmSettings::kStoredBytes);
  encode(settings, bytes.data());
  return bytes;
}

// ---- Depth alarms -----------------------------------------------------------------------------

std::int32_t lastPlay = AudioPort::kNoPlay;

void reportDepth(float depth) {
  SharedHandle<DepthUpdateMessage> report = makeShared<DepthUpdateMessage>(0);
  report->primary = {depth, 1};
  report->secondary = {depth, 1};
  // The event generator runs above this task: the report is handled when the send returns.
  queueDirectory().send(eventGenerator().ownQueue(), report, 12000);
  Alarms& list = alarms();
  const std::uint16_t count = list.activeCount();
  std::uint32_t head = 0;
  std::uint16_t sequence = 0;
  list.activeAt(0, head, sequence);
  const std::int32_t play = list.playId();
  const char* sound = play == AudioPort::kNoPlay ? "silent" : play == lastPlay ? "same sound" : "new sound";
  lastPlay = play;
  const EventGenerator::DepthAlarmState state = eventGenerator().depthAlarms();
  unitLog.add("%.1f: %u active, head %d, %s; watching %s%s", double(depth), unsigned(count),
              count != 0 ? int(head) : -1, sound, state.shallow ? "S" : "-", state.deep ? "D" : "-");
}

void depthEntry(void*) {
  waitForTheSonarLink();
  EventGenerator& generator = eventGenerator();
  // The demo's own depths would move the alarms too: only this task's reports count.
  sonarEngine().unsubscribe(SonarEngine::Notification::DepthUpdate, generator.ownQueue(), 0);
  sleepUntil(1000);
  AlarmSettings settings;
  settings.shallowEnabled = 1;
  settings.shallowDepth = 6.0f;
  settings.deepEnabled = 1;
  settings.deepDepth = 30.0f;
  generator.setAlarmSettings(settings);
  reportDepth(35.0f);  // deep
  settings.shallowDepth = 40.0f;
  generator.setAlarmSettings(settings);
  reportDepth(35.0f);  // shallow too, and it comes first
  reportDepth(41.5f);  // within 2 ft of the shallow threshold: kept
  reportDepth(42.5f);  // shallow ends: the deep alarm's sound again
  settings.shallowDepth = 6.0f;
  generator.setAlarmSettings(settings);
  reportDepth(29.0f);  // within 2 ft of the deep threshold: kept
  reportDepth(27.9f);  // deep ends
  reportDepth(5.0f);   // shallow again
  // Switching the shallow alarm off forgets it as active, but leaves the alarm itself on.
  settings.shallowEnabled = 0;
  generator.setAlarmSettings(settings);
  reportDepth(50.0f);  // deep again, under the shallow alarm
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, DepthAlarmsFollowTheDepthWithTwoFeetOfHysteresis) {
  const auto lines = runUnit({{{120, &depthEntry, nullptr, true, 8192, "Depths"}}, false, StartMode{}, 30000,
                              nullptr, {kLoggingGroupManager}});
  std::vector<std::string> watched;
  std::vector<std::string> requests;
  for (const std::string& line : lines) (line.find(':') != std::string::npos ? watched : requests).push_back(line);
  EXPECT_THAT(watched, ElementsAre("35.0: 1 active, head 0, new sound; watching -D",
                                   "35.0: 2 active, head 1, new sound; watching SD",
                                   "41.5: 2 active, head 1, same sound; watching SD",
                                   "42.5: 1 active, head 0, new sound; watching -D",
                                   "29.0: 1 active, head 0, same sound; watching -D",
                                   "27.9: 0 active, head -1, silent; watching --",
                                   "5.0: 1 active, head 1, new sound; watching S-",
                                   "50.0: 2 active, head 1, same sound; watching -D"));
  // Both depth alarms have a text: the pop-up opens with the first and closes when none is left.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().substr(0, 10), "open 2/8/0");
}

TEST(SonarWatchersDevice, InAFactoryTestModeTheDepthAlarmsRaiseNothing) {
  const auto lines = runUnit({{{120, &depthEntry, nullptr, true, 8192, "Depths"}},
                              false,
                              StartMode{StartMode::FactoryTest, false},
                              30000,
                              nullptr,
                              {kLoggingGroupManager}});
  EXPECT_THAT(lines, ElementsAre("35.0: 0 active, head -1, silent; watching -D",
                                 "35.0: 0 active, head -1, silent; watching SD",
                                 "41.5: 0 active, head -1, silent; watching SD",
                                 "42.5: 0 active, head -1, silent; watching -D",
                                 "29.0: 0 active, head -1, silent; watching -D",
                                 "27.9: 0 active, head -1, silent; watching --",
                                 "5.0: 0 active, head -1, silent; watching S-",
                                 "50.0: 0 active, head -1, silent; watching -D"));
}

// ---- Zone alarm -------------------------------------------------------------------------------

struct ColumnCase {
  const char* name;
  float top;
  float bottom;
  std::uint16_t count;
  int strongAt;  // the one sample at ChartLine, -1 for none
  float zoneUpper;
  float zoneLower;
  bool raised;
};

// Zone 20..40 ft on a 0..100 ft range of 1000 samples looks at samples 200..399.
const ColumnCase kColumnCases[] = {
    {"echo at the zone's first sample", 0, 100, 1000, 200, 20, 40, true},
    {"echo just below the zone", 0, 100, 1000, 400, 20, 40, false},
    {"echo at the zone's last sample", 0, 100, 1000, 399, 20, 40, true},
    {"echo just above the zone", 0, 100, 1000, 199, 20, 40, false},
    {"echo in the zone again", 0, 100, 1000, 300, 20, 40, true},
    {"no samples", 0, 100, 0, -1, 20, 40, false},
    {"echo in the zone again", 0, 100, 1000, 300, 20, 40, true},
    {"echo in an upside-down zone", 0, 100, 1000, 300, 40, 20, false},
    {"echo in the zone again", 0, 100, 1000, 300, 20, 40, true},
    {"echo in an empty zone", 0, 100, 1000, 300, 30, 30, false},
    {"echo in the zone again", 0, 100, 1000, 300, 20, 40, true},
    {"zone below the range", 0, 10, 1000, 999, 20, 40, false},
    {"echo in the zone again", 0, 100, 1000, 300, 20, 40, true},
    {"empty range", 50, 50, 1000, 300, 20, 40, false},
    // The part of the zone inside the range is looked at, up to the last sample.
    {"zone reaching past the range", 0, 30, 1000, 999, 20, 40, true},
};

void zoneEntry(void*) {
  waitForTheSonarLink();
  EventGenerator& generator = eventGenerator();
  // The demo's own columns would move the alarm too: only this task's columns count.
  sonarEngine().unsubscribe(SonarEngine::Notification::ColumnData, generator.ownQueue(), 0);
  sleepUntil(1000);
  AlarmSettings settings;
  settings.zoneEnabled = 1;
  for (const ColumnCase& c : kColumnCases) {
    settings.zoneUpper = c.zoneUpper;
    settings.zoneLower = c.zoneLower;
    generator.setAlarmSettings(settings);
    SharedHandle<ColumnDataMessage> column = makeShared<ColumnDataMessage>(0);
    column->chartLine = 200;
    column->rangeTop = c.top;
    column->rangeBottom = c.bottom;
    column->sampleCount = c.count;
    column->samples = SharedArray<std::uint8_t>::make(c.count);
    for (std::uint16_t i = 0; i < c.count; ++i) column->samples[i] = i == c.strongAt ? 200 : 199;
    queueDirectory().send(generator.ownQueue(), column, 12000);
    std::uint32_t head = 0;
    std::uint16_t sequence = 0;
    const bool raised = alarms().activeAt(0, head, sequence) && head == ZoneAlarm;
    unitLog.add("%s: %s", c.name, raised ? "raised" : "clear");
  }
  // Switching the zone alarm off ends it: it has no pop-up that the user could close.
  settings.zoneEnabled = 0;
  generator.setAlarmSettings(settings);
  unitLog.add("switched off: %u active", unsigned(alarms().activeCount()));
  sleepUntil(2000);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, TheZoneAlarmLooksOnlyAtTheZonesSamplesAndClearsWhenThereIsNothingToLookAt) {
  const auto lines = runUnit({{{120, &zoneEntry, nullptr, true, 8192, "Zone"}}, false, StartMode{}, 10000, nullptr,
                              {kLoggingGroupManager}});
  std::vector<std::string> expected;
  for (const ColumnCase& c : kColumnCases) expected.push_back(std::string(c.name) + ": " + (c.raised ? "raised" : "clear"));
  expected.push_back("switched off: 0 active");
  // The zone alarm has no text: no pop-up is ever asked for.
  EXPECT_EQ(lines, expected);
}

// ---- Demo mode --------------------------------------------------------------------------------

void demoEntry(void*) {
  waitForTheSonarLink();
  sleepUntil(1000);
  const RangeRecord range = sonarEngine().getRange();
  const AlarmSettings settings = eventGenerator().getAlarmSettings();
  SharedArray<std::uint8_t> kept;
  unitLog.add("after the restart: range %.2f auto %u, simulator %u, shallow alarm %u, demo %u, record 86 %s",
              double(range.rangeBottom), unsigned(range.autoDepthRange), unsigned(sonarEngine().getSimulator().on),
              unsigned(settings.shallowEnabled), unsigned(eventGenerator().getDemoMode()),
              dataStorage().read(SettingsRecord::DemoKept, 0, kept) == StorageOk ? "kept" : "gone");
  sleepUntil(39500);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, AUnitInDemoModeRestartsThenShowsTheNoticeAndAlternatesItsLayouts) {
  AlarmSettings shallow;
  shallow.shallowEnabled = 1;
  const std::string flash = flashWith({{SettingsRecord::DemoMode, {1}},
                                       {SettingsRecord::DemoKept, std::vector<std::uint8_t>(12, 7)},
                                       {AlarmSettingsRecord, encoded(shallow)}});
  ASSERT_FALSE(flash.empty());
  UnitRun run{{{120, &demoEntry, nullptr, true, 8192, "Demo"}}, false, StartMode{}, 45000, nullptr,
              {kLoggingGroupManager}};
  run.flashPath = flash;
  const auto lines = runUnit(run);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "after the restart: range 69.31 auto 0, simulator 1, shallow alarm 0, demo 1, record 86 kept");
  std::vector<std::string> requests(lines.begin() + 1, lines.end());
  // The notice comes 4 s after the start and every 30 s, closing after 5 s; the layouts alternate
  // from the first notice on, the unit being untouched. (The restart's requests to the group
  // manager go out before it has registered: the manager reads the stored language itself.)
  EXPECT_THAT(requests,
              ElementsAre("layout 3 5 @4020", "open 2/8/0 @4020", "close 2/8/0 @9020", "layout 3 0 @34020",
                          "open 2/8/0 @34020", "close 2/8/0 @39020"));
}

// A key used between two notices holds the layout switching off for five quiet notices.
void demoKeyEntry(void*) {
  sleepUntil(10000);
  keyServer().keyPressed(KeyEnter);
  keyServer().keyReleased(KeyEnter);
  sleepUntil(39500);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, AKeyOnADemoUnitStopsTheLayoutSwitching) {
  UnitRun run{{{120, &demoKeyEntry, nullptr, true, 8192, "Keys"}}, false, StartMode{}, 45000, nullptr,
              {kLoggingGroupManager}};
  run.flashPath = flashWith({{SettingsRecord::DemoMode, {1}}});
  ASSERT_FALSE(run.flashPath.empty());
  EXPECT_THAT(runUnit(run), ElementsAre("layout 3 5 @4020", "open 2/8/0 @4020", "close 2/8/0 @9020",
                                        "open 2/8/0 @34020", "close 2/8/0 @39020"));
}

TEST(SonarWatchersDevice, WithDemoModeOffNoNoticeIsShown) {
  UnitRun run{{{120, &demoEntry, nullptr, true, 8192, "Demo"}}, false, StartMode{}, 45000, nullptr,
              {kLoggingGroupManager}};
  const auto lines = runUnit(run);
  EXPECT_THAT(lines, ElementsAre("after the restart: range 34.66 auto 1, simulator 0, shallow alarm 0, demo 0, "
                                 "record 86 gone"));
}

int sensitivityNow() {
  SonarEngine& engine = sonarEngine();
  Mutex::Guard guard(engine.lock());
  return engine.conditioner().savedSensitivity();
}

void demoOffEntry(void*) {
  waitForTheSonarLink();
  sleepUntil(1000);
  EventGenerator& generator = eventGenerator();
  SonarEngine& engine = sonarEngine();
  RangeRecord shallow;
  shallow.rangeBottom = 20.0f;
  shallow.chartSpeed = 3;
  engine.setRange(shallow);
  engine.setSimulator(SimulatorRecord{1, 4, 0});
  // Manual sensitivity, with room for the step up.
  engine.setChartOptions(ChartOptions{32, 0, 1, 0});
  engine.setSavedSensitivity(SavedSensitivity{90, 0});
  generator.setDemoMode(1);
  const int before = sensitivityNow();
  sleepUntil(1100);
  generator.setDemoMode(0);
  const int after = sensitivityNow();
  const RangeRecord range = engine.getRange();
  const SimulatorRecord simulator = engine.getSimulator();
  unitLog.add("demo %u; range %.2f speed %u auto %u; simulator %u chart %d position %u; sensitivity %+d",
              unsigned(generator.getDemoMode()), double(range.rangeBottom), unsigned(range.chartSpeed),
              unsigned(range.autoDepthRange), unsigned(simulator.on), int(simulator.chartUsed),
              unsigned(simulator.simulatePosition), after - before);
  sleepUntil(2000);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, SwitchingDemoModeOffStopsTheSimulatorAndRestoresTheDefaultRange) {
  const auto lines = runUnit({{{120, &demoOffEntry, nullptr, true, 8192, "DemoOff"}}, false, StartMode{}, 10000,
                              nullptr, {kLoggingGroupManager}});
  EXPECT_THAT(lines, ElementsAre("demo 0; range 115.52 speed 8 auto 1; simulator 0 chart 4 position 0; sensitivity +2",
                                 "refresh @1100"));
}

// ---- Automatic range on the demo --------------------------------------------------------------

struct RangeWatch {
  int depthReports = 0;
  int outside = 0;
  int notInTable = 0;
  float firstDepth = -1.0f;
  float firstBottom = -1.0f;
  int rangeEvents = 0;
  std::uint32_t firstRangeEventMs = 0;
  int reportsBeforeFirstRangeEvent = 0;
  std::set<int> bottoms;
  char firstOutside[96] = "";
};
RangeWatch* watch = nullptr;

float displayedBottom(const RangeRecord& range) { return (range.rangeBottom - range.rangeTop) * 0.865625f; }

void onRangeEvent(FakeWindow&, std::uint32_t event) {
  RangeWatch& w = *watch;
  if (event == EventRangeChanged) {
    if (w.rangeEvents++ == 0) {
      w.firstRangeEventMs = now();
      w.reportsBeforeFirstRangeEvent = w.depthReports;
    }
    return;
  }
  const SensorValue depth = eventGenerator().primaryDepth();
  if (depth.valid == 0) return;
  const float bottom = displayedBottom(sonarEngine().getRange());
  if (w.depthReports++ == 0) {
    w.firstDepth = depth.value;
    w.firstBottom = bottom;
  }
  const int rounded = static_cast<int>(std::lround(bottom));
  w.bottoms.insert(rounded);
  bool inTable = false;
  for (std::int16_t entry : AutoRangeTable::kBottoms[0]) inTable = inTable || std::fabs(bottom - entry) < 0.01f;
  if (!inTable) ++w.notInTable;
  if (depth.value < 0.4f * bottom || depth.value > 0.95f * bottom) {
    if (w.outside++ == 0) {
      std::snprintf(w.firstOutside, sizeof w.firstOutside, "%.2f in %.2f @%u", double(depth.value), double(bottom),
                    unsigned(now()));
    }
  }
}

void rangeEntry(void*) {
  watch = new RangeWatch;
  static FakeWindow window(eventBit(EventPingThinned) | eventBit(EventRangeChanged), QueueId::none());
  window.onNotify = &onRangeEvent;
  eventGenerator().subscribe(window);
  sleepUntil(60000);
  eventGenerator().unsubscribe(window);
  const RangeWatch& w = *watch;
  unitLog.add("first depth %.0f shown in %.0f", double(w.firstDepth), double(w.firstBottom));
  unitLog.add("first range event after %d report(s)", w.reportsBeforeFirstRangeEvent);
  unitLog.add("outside %d %s, not in the table %d", w.outside, w.firstOutside, w.notInTable);
  std::string seen;
  for (int bottom : w.bottoms) seen += " " + std::to_string(bottom);
  unitLog.add("reports %d, range events %d, bottoms%s", w.depthReports, w.rangeEvents, seen.c_str());
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, TheAutomaticRangeKeepsTheDemoBottomInViewFromAFreshFlash) {
  const auto lines = runUnit({{{120, &rangeEntry, nullptr, true, 8192, "Range"}}, false, StartMode{}, 65000});
  ASSERT_EQ(lines.size(), 4u) << (lines.empty() ? "" : lines[0]);
  // The demo's bottom starts at about 15 ft: the 100 ft range gives way to 30 ft at once.
  EXPECT_EQ(lines[0], "first depth 15 shown in 30");
  EXPECT_EQ(lines[1], "first range event after 1 report(s)");
  EXPECT_EQ(lines[2], "outside 0 , not in the table 0");
  // The demo's bottom moves over 60 s: the range follows it with more than one change.
  int reports = 0, events = 0;
  ASSERT_EQ(std::sscanf(lines[3].c_str(), "reports %d, range events %d", &reports, &events), 2) << lines[3];
  EXPECT_GT(reports, 500);
  EXPECT_GE(events, 2);
  // The demo's bottom lies between about 15 and 55 ft.
  EXPECT_THAT(lines[3], ::testing::EndsWith("bottoms 30 40 60"));
}

// ---- Reset Options ----------------------------------------------------------------------------

// Stands in for the menu server: logs the closing of the menus, and through which queue.
class LoggingMenus final : public MenuPort {
 public:
  void openMenu(std::int32_t, QueueId) override {}
  void closeMenus(QueueId owner) override {
    const bool manager = owner != QueueId::none() && owner == GroupManagerClient::find().manager();
    unitLog.add("close menus through %s", manager ? "the group manager" : "another queue");
  }
  void clearExtraItems() override {}
  void addExtraItem(const WindowIdentity&, std::uint16_t) override {}
  bool paneResize() const override { return false; }
  void setPaneResize(bool) override {}
  bool canResize(int, QueueId) const override { return false; }
  bool resizePanes(QueueId, int, int) override { return false; }
  void drawResizeArrows(bool, bool, int, int, int, int, Canvas&) const override {}
};

void resetEntry(void*) {
  waitForTheSonarLink();
  sleepUntil(1000);
  unitLog.add("before: shallow alarm %u", unsigned(eventGenerator().getAlarmSettings().shallowEnabled));
  static LoggingMenus menus;
  setResetOptionsMenus(&menus);
  resetOptions();
  std::string left;
  for (int id : {0, 5, 9, 24, 25, 33, 36, 37, 64, 84, 85, 86, 87, 89, 90, 199}) {
    SharedArray<std::uint8_t> bytes;
    if (dataStorage().read(id, 0, bytes) == StorageOk) left += " " + std::to_string(id);
  }
  const SoundSettings sound = audio().getSoundSettings();
  unitLog.add("after: records%s; shallow alarm %u, keel %.1f, alarm style %d", left.c_str(),
              unsigned(eventGenerator().getAlarmSettings().shallowEnabled),
              double(eventGenerator().getOffsetSettings().keelOffset), int(sound.alarmStyle));
  sleepUntil(2000);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, ResetOptionsRemovesTheOptionsReloadsTheDefaultsAndAsksForEnglish) {
  AlarmSettings shallow;
  shallow.shallowEnabled = 1;
  SoundSettings songs;
  songs.alarmStyle = 2;
  std::vector<std::uint8_t> sound(SoundSettings::kStoredBytes);
  encode(songs, sound.data());
  const std::vector<std::uint8_t> any = {1, 2, 3, 4};
  const std::string flash = flashWith({{0, any}, {SettingsRecord::Sound, sound}, {AlarmSettingsRecord, encoded(shallow)},
                                       {OffsetSettingsRecord, {0, 0, 0x20, 0x40, 0, 0}}, {24, any}, {25, any},
                                       {33, any}, {36, any}, {37, any}, {64, {3, 0, 0, 0}}, {84, any},
                                       {SettingsRecord::DemoKept, std::vector<std::uint8_t>(12, 7)}, {87, any}, {89, any},
                                       {90, any}, {199, any}});
  UnitRun run{{{120, &resetEntry, nullptr, true, 8192, "Reset"}}, false, StartMode{}, 10000, nullptr,
              {kLoggingGroupManager}};
  run.flashPath = flash;
  EXPECT_THAT(runUnit(run),
              ElementsAre("before: shallow alarm 1", "close menus through the group manager",
                          // Kept: 0, 25, 33..36, 86 and above 89. The owners wrote their defaults
                          // back as they read them again (5, 9, 85), and the language is stored as
                          // English before the group manager is asked.
                          "after: records 0 5 9 25 33 36 64 85 86 90 199; shallow alarm 0, keel 0.0, alarm style 0",
                          "language 0 @1000", "refresh @1000"));
}

// ---- Trip distance ----------------------------------------------------------------------------

struct SpeedReport {
  std::uint32_t atMs;  // after the case's start
  float knots;
  bool valid;
};

struct TripCase {
  const char* name;
  std::int16_t calibration;
  std::vector<SpeedReport> reports;
  double nauticalMiles;
};

const std::vector<TripCase>& tripCases() {
  static const std::vector<TripCase> cases = {
      {"one report only starts the timing", 0, {{0, 10.0f, true}}, 0.0},
      {"10 kn for 400 ms", 0, {{0, 10.0f, true}, {400, 10.0f, true}}, 10.0 * 400 / 3600000.0},
      {"10 kn for 4 s in ten reports", 0,
       {{0, 10.0f, true}, {400, 10.0f, true}, {800, 10.0f, true}, {1200, 10.0f, true}, {1600, 10.0f, true},
        {2000, 10.0f, true}, {2400, 10.0f, true}, {2800, 10.0f, true}, {3200, 10.0f, true}, {3600, 10.0f, true},
        {4000, 10.0f, true}},
       10.0 * 4000 / 3600000.0},
      {"an invalid report restarts the timing", 0,
       {{0, 10.0f, true}, {400, 10.0f, false}, {800, 10.0f, true}, {1200, 10.0f, true}}, 10.0 * 400 / 3600000.0},
      {"calibration +50 %", 50, {{0, 10.0f, true}, {1000, 10.0f, true}}, 15.0 * 1000 / 3600000.0},
      {"calibration -20 %", -20, {{0, 20.0f, true}, {3600, 20.0f, true}}, 16.0 * 3600 / 3600000.0},
  };
  return cases;
}

void sendSpeed(float knots, bool valid) {
  queueDirectory().send(sonarQueue(), makeShared<SourceValueMessage>(SensorValue{knots, std::uint8_t(valid ? 1 : 0)}),
                        12000);
}

void tripEntry(void*) {
  waitForTheSonarLink();
  EventGenerator& generator = eventGenerator();
  std::uint32_t start = 1000;
  for (const TripCase& c : tripCases()) {
    sleepUntil(start);
    OffsetSettings offsets;
    offsets.speedCalibration = c.calibration;
    generator.setOffsetSettings(offsets);
    sendSpeed(0.0f, false);
    generator.resetTrip();
    for (const SpeedReport& report : c.reports) {
      sleepUntil(start + report.atMs);
      sendSpeed(report.knots, report.valid);
    }
    unitLog.add("%.12f %.12f", generator.tripDistance(), readTripDistance());
    start += 10000;
  }
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(SonarWatchersDevice, TheTripDistanceIntegratesTheCalibratedSpeedOverTheDeviceClock) {
  const auto lines = runUnit({{{120, &tripEntry, nullptr, true, 8192, "Trip"}}, false, StartMode{}, 80000});
  const auto& cases = tripCases();
  ASSERT_EQ(lines.size(), cases.size()) << (lines.empty() ? "" : lines[0]);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    double distance = -1.0;
    double stored = -1.0;
    std::istringstream(lines[i]) >> distance >> stored;
    EXPECT_NEAR(distance, cases[i].nauticalMiles, 1e-9) << cases[i].name;
    EXPECT_EQ(stored, distance) << cases[i].name << ": record 13 holds the distance";
  }
}

}  // namespace
}  // namespace r50::test

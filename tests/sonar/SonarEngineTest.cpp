// The ping cycle of the sonar engine: requests, skipping, range changes, notifications, settings
// and chart views, driven duty by duty.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sonar/ColumnResampler.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/QueueDirectory.h"
#include "sonar/FishSymbols.h"
#include "tests/sonar/SonarEngineFixture.h"

namespace r50::test {
namespace {

using Notification = SonarEngine::Notification;

// Takes the messages waiting in `queue`.
std::vector<SharedHandle<Message>> takeAll(MessageQueue& queue) {
  // Collects messages in arrival order until get stops returning ResultOk, which leaves the queue
  // empty; several tests call it only to throw away what earlier duties sent.
  std::vector<SharedHandle<Message>> messages;
  SharedHandle<Message> message;
  while (queue.get(message) == ResultOk) messages.push_back(message);
  return messages;
}

// The cast to SonarNotification happens only after the code matches, so the tag is read only from
// messages of the code asked for. The first match in arrival order wins, and nullptr means no such
// message came.
template <class T>
const T* find(const std::vector<SharedHandle<Message>>& messages, std::uint16_t code, std::uint16_t tag) {
  for (const auto& message : messages) {
    if (message->code == code && static_cast<const SonarNotification&>(*message).tag == tag) {
      return static_cast<const T*>(message.get());
    }
  }
  return nullptr;
}

using PingCycle = SonarEngineFixture;

TEST_F(PingCycle, ChartSpeedProcessesOnePingOutOfNineMinusSpeed) {
  struct Case {
    std::uint16_t speed;
    std::uint32_t processedOf36;
  };
  // Each count is 36 divided by nine minus the speed: speed 8 keeps every ping (36), 7 keeps every
  // second (18), 5 every fourth (9) and 0 every ninth (4). Thirty-six is a multiple of all four
  // periods.
  for (const Case c : {Case{8, 36}, Case{7, 18}, Case{5, 9}, Case{0, 4}}) {
    restart();
    engine().setRange(rangeWith(c.speed, 0.0f, RangeRecord::kDefaultBottom));
    // The first ping after start counts as the first after a range change and is not drawn.
    cycle();
    // Taken after the discarded first ping, so only the 36 duties that follow are counted.
    const std::uint32_t before = engine().pingsProcessed();
    cycles(36);
    EXPECT_EQ(engine().pingsProcessed() - before, c.processedOf36) << "chart speed " << c.speed;
    // Every duty's ping arrives whether it is drawn or skipped: the discarded first one plus 36.
    EXPECT_EQ(engine().pingsReceived(), 37u);
    EXPECT_TRUE(engine().isReady());
  }
}

TEST_F(PingCycle, ChangeOfChartSpeedShortensTheWaitButNeverLengthensIt) {
  engine().setRange(rangeWith(0, 0.0f, RangeRecord::kDefaultBottom));
  cycle();  // discarded as the first after a range change: eight to skip now
  ASSERT_EQ(engine().skipCounter(), 8);
  // Speed 5 waits at most 3 pings, fewer than the 8 left, so the counter drops to 3. Speed 1 would
  // allow 7, more than the 3 left, so it stays at 3. Speed 8 waits for none.
  engine().setRange(rangeWith(5, 0.0f, RangeRecord::kDefaultBottom));
  EXPECT_EQ(engine().skipCounter(), 3);
  engine().setRange(rangeWith(1, 0.0f, RangeRecord::kDefaultBottom));
  EXPECT_EQ(engine().skipCounter(), 3);
  engine().setRange(rangeWith(8, 0.0f, RangeRecord::kDefaultBottom));
  EXPECT_EQ(engine().skipCounter(), 0);
}

TEST_F(PingCycle, WithTheSonarOffAPingIsOnlyCounted) {
  SharedHandle<ChartView> view = engine().createView(100, 50, 0, 0, 0, true);
  cycles(3);
  RangeRecord off = engine().range();
  off.chartRunning = 0;
  engine().setRange(off);
  const std::uint32_t processed = engine().pingsProcessed();
  const std::uint32_t received = engine().pingsReceived();
  // Snapshot of the counters and the chart taken the moment the sonar goes off; everything after
  // is compared against it.
  const int painted = view->paintedColumns();

  // No request goes out while the sonar is off...
  cycles(5);
  EXPECT_EQ(engine().pingsReceived(), received);
  // ...and a ping that arrives anyway is counted and nothing more.
  engine().handle(SonarSignal(SonarPingReady));
  EXPECT_EQ(engine().pingsReceived(), received + 1);
  EXPECT_EQ(engine().pingsProcessed(), processed);
  EXPECT_EQ(view->paintedColumns(), painted);
  EXPECT_TRUE(engine().isReady());
  // Three duties ran before the sonar went off, yet no bottom is reported as valid now.
  EXPECT_FALSE(engine().bottomValid());
}

TEST_F(PingCycle, WithTheSonarOffEachDutyStillReportsTheSensitivityAndTheOverride) {
  MessageQueue watcher;
  engine().subscribe(Notification::SensitivityUpdate, watcher.id(), 7);
  cycles(3);
  RangeRecord off = engine().range();
  off.chartRunning = 0;
  engine().setRange(off);
  // Throws away every update sent so far, so only the duty below is examined.
  takeAll(watcher);
  DebugOptions debug;
  debug.bytes[3] = 1;
  engine().setDebugOptions(debug);
  engine().setDiscriminationOverride(3);

  engine().pingTick();
  const auto messages = takeAll(watcher);
  const auto* update = find<SensitivityUpdateMessage>(messages, SonarSensitivityUpdate, 7);
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->sensitivity, engine().conditioner().sensitivityPercent());
  // With the sonar off, the duty still leaves the override in the parameters as ChartDisc.
  EXPECT_EQ(engine().parameters().ChartDisc, 3);
  // The watcher queue lives on the stack, so it is taken off the list before it is destroyed.
  engine().unsubscribe(Notification::SensitivityUpdate, watcher.id(), 7);
}

TEST_F(PingCycle, ARangeChangeDiscardsThePingInFlight) {
  SharedHandle<ChartView> view = engine().createView(100, 50, 0, 0, 0, true);
  cycles(4);
  const std::uint32_t processed = engine().pingsProcessed();
  const std::uint32_t newest = view->newestTime();

  // The request is served: the ping was made for the old range and waits in the queue.
  engine().pingTick();
  SharedHandle<Message> request;
  ASSERT_EQ(queue().get(request), ResultOk);
  ASSERT_EQ(request->code, SonarPingRequest);
  engine().handle(*request);
  // The ready flag stays clear from the moment the request is served until its ping is handled;
  // the range change below lands inside that window.
  EXPECT_FALSE(engine().isReady());
  engine().setRange(rangeWith(8, 0.0f, 60.0f));
  drain();

  // drain handled the ping made for the old range, yet no ping was processed and the view's newest
  // time did not move.
  EXPECT_EQ(engine().pingsProcessed(), processed);
  EXPECT_EQ(view->newestTime(), newest);
  EXPECT_TRUE(engine().isReady());
  // Once the flag is set again, the next duty's ping is processed as usual.
  cycle();
  EXPECT_EQ(engine().pingsProcessed(), processed + 1);
}

TEST_F(PingCycle, RangeChangesRestartTheChartOnlyWhenTheTopMoves) {
  SharedHandle<ChartView> view = engine().createView(100, 50, 0, 0, 0, true);
  cycles(6);
  // Six duties paint five columns, because the first ping after start is dropped as the first
  // after a range change.
  ASSERT_EQ(view->paintedColumns(), 5);

  engine().setRange(engine().range());  // the same range again
  EXPECT_EQ(view->paintedColumns(), 5);
  engine().setRange(rangeWith(8, 0.0f, 60.0f));  // the bottom only: the picture stays
  EXPECT_EQ(view->paintedColumns(), 5);
  // Depth per row is the span from top to bottom over the view's 50 rows: 60 / 50 = 1.2 while the
  // top is 0, then (60 − 10) / 50 = 1 once the top moves to 10.
  EXPECT_FLOAT_EQ(view->depthPerRow(), 60.0f / 50.0f);
  engine().setRange(rangeWith(8, 10.0f, 60.0f));  // the top moves: the chart starts again
  EXPECT_EQ(view->paintedColumns(), 0);
  EXPECT_FLOAT_EQ(view->depthPerRow(), 50.0f / 50.0f);
}

TEST_F(PingCycle, RangeBottomIsCappedAt10000) {
  engine().setRange(rangeWith(8, 0.0f, 20000.0f));
  EXPECT_FLOAT_EQ(engine().range().rangeBottom, 10000.0f);
  EXPECT_FLOAT_EQ(engine().getRange().rangeBottom, 10000.0f);
  // 0.00078125 equals 1/1280, the sample count of a full ColumnData column; the capped 10000
  // therefore gives 7.8125 per raw sample.
  EXPECT_FLOAT_EQ(engine().depthPerRawSample(), 10000.0f * 0.00078125f);
}

TEST_F(PingCycle, ARequestWhileAPingIsInFlightIsIgnored) {
  cycles(2);
  engine().pingTick();
  SharedHandle<Message> request;
  ASSERT_EQ(queue().get(request), ResultOk);
  engine().handle(*request);
  // The number of messages the served request left waiting, to which the calls below must add
  // nothing.
  const std::size_t waiting = queue().count();
  // A second request (an old one still queued) finds the flag clear and asks for nothing.
  engine().handle(SonarSignal(SonarPingRequest));
  EXPECT_EQ(queue().count(), waiting);
  // Nor does the duty ask while the flag is clear.
  engine().pingTick();
  EXPECT_EQ(queue().count(), waiting);
}

TEST_F(PingCycle, APingThatCannotBePostedLeavesTheEngineReadyForTheNextDuty) {
  cycles(2);
  engine().pingTick();
  SharedHandle<Message> request;
  ASSERT_EQ(queue().get(request), ResultOk);
  ASSERT_EQ(request->code, SonarPingRequest);
  // The engine's own queue is full: the demo source's messages find no room.
  while (queue().count() < MessageQueue::kMaxMessages) {
    ASSERT_EQ(queueDirectory().send(queue().id(), SharedHandle<Message>(new Message(1, 0))), ResultOk);
  }
  engine().handle(*request);
  // The failed post leaves no ping in flight, so the flag is set again rather than waiting for a
  // ping that never comes.
  EXPECT_TRUE(engine().isReady());
  // Empties the fillers, so the next duty's messages have room.
  drain();
  const std::uint32_t processed = engine().pingsProcessed();
  cycle();
  EXPECT_EQ(engine().pingsProcessed(), processed + 1);
}

TEST_F(PingCycle, NotificationsReachEachSubscriberWithItsTagAndHeight) {
  MessageQueue subscriber;
  // The same queue subscribes twice under different tags and heights; tag 7 asks for 304 rows, and
  // tag 8 asks for the full column of 1280 samples.
  ASSERT_TRUE(engine().subscribe(Notification::ColumnData, subscriber.id(), 7, 304));
  ASSERT_TRUE(engine().subscribe(Notification::ColumnData, subscriber.id(), 8, SonarEngine::kFullColumn));
  ASSERT_TRUE(engine().subscribe(Notification::DepthUpdate, subscriber.id(), 9));
  ASSERT_TRUE(engine().subscribe(Notification::PingDone, subscriber.id(), 10));
  ASSERT_TRUE(engine().subscribe(Notification::TripleUpdate, subscriber.id(), 11));
  cycles(3);
  // Lets the start-up pings pass and throws their messages away, so the checks look at the
  // messages of a single steady duty.
  takeAll(subscriber);
  cycle();
  const auto messages = takeAll(subscriber);

  const auto* small = find<ColumnDataMessage>(messages, SonarColumnData, 7);
  const auto* whole = find<ColumnDataMessage>(messages, SonarColumnData, 8);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->sampleCount, 1280);
  ASSERT_EQ(small->sampleCount, 304);
  std::vector<std::uint8_t> expected(304);
  // The 304-row column must equal the full column run through resampleColumn.
  resampleColumn(whole->samples.data(), 1280, expected.data(), 304);
  EXPECT_EQ(std::vector<std::uint8_t>(small->samples.begin(), small->samples.end()), expected);
  // Rows scale by integer division: a full-column bottom row of 640 becomes 640 × 304 / 1280 =
  // 152.
  EXPECT_EQ(small->bottomRow, whole->bottomRow * 304 / 1280);
  EXPECT_EQ(small->surfaceRow, whole->surfaceRow * 304 / 1280);
  EXPECT_EQ(whole->bottomRow, engine().lastBottomRow());
  EXPECT_FLOAT_EQ(whole->rangeBottom, RangeRecord::kDefaultBottom);
  EXPECT_EQ(whole->flag, 0);
  // The demo bottom (10..60 feet) lies inside the default range and has a strong echo there.
  EXPECT_GT(whole->samples[static_cast<std::size_t>(whole->bottomRow)], 100);

  const auto* depth = find<DepthUpdateMessage>(messages, SonarDepthUpdate, 9);
  ASSERT_NE(depth, nullptr);
  const std::int32_t column = engine().demoSource().columnIndex();
  EXPECT_EQ(depth->primary.valid, 1);
  // The depth reported is the demo profile's depth for the column just produced, and the secondary
  // value repeats it.
  EXPECT_FLOAT_EQ(depth->primary.value, engine().demoSource().profileDepth(column));
  EXPECT_FLOAT_EQ(depth->secondary.value, depth->primary.value);
  EXPECT_EQ(depth->primaryIsFrequency0, 1);
  EXPECT_NE(find<PingDoneMessage>(messages, SonarPingDone, 10), nullptr);
  const auto* triple = find<TripleUpdateMessage>(messages, SonarTripleUpdate, 11);
  ASSERT_NE(triple, nullptr);
  EXPECT_NEAR(triple->values[0].value, 10.0f, 0.1f);
  EXPECT_EQ(triple->values[1].valid, 0);
}

TEST_F(PingCycle, EachListTakesTwoSubscribers) {
  MessageQueue a;
  EXPECT_TRUE(engine().subscribe(Notification::SensitivityUpdate, a.id(), 1));
  EXPECT_TRUE(engine().subscribe(Notification::SensitivityUpdate, a.id(), 2));
  // A third subscriber is refused, and unsubscribing a tag that is not on the list fails; removing
  // tag 1 then frees a place for tag 3.
  EXPECT_FALSE(engine().subscribe(Notification::SensitivityUpdate, a.id(), 3));
  EXPECT_FALSE(engine().unsubscribe(Notification::SensitivityUpdate, a.id(), 3));
  EXPECT_TRUE(engine().unsubscribe(Notification::SensitivityUpdate, a.id(), 1));
  EXPECT_TRUE(engine().subscribe(Notification::SensitivityUpdate, a.id(), 3));
  // Every duty reports the sensitivity in use.
  engine().pingTick();
  const auto messages = takeAll(a);
  // A single duty sends one SensitivityUpdate to each of the two subscribers on the list.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(find<SensitivityUpdateMessage>(messages, SonarSensitivityUpdate, 2), nullptr);
  EXPECT_NE(find<SensitivityUpdateMessage>(messages, SonarSensitivityUpdate, 3), nullptr);
}

TEST_F(PingCycle, SourceDepthGoesWhereTheFrequencyFlagSays) {
  struct Case {
    bool demo;
    std::uint8_t frequencyFlag;
    bool primary;
  };
  // With the demo source active, a source depth goes to the primary depth even with flag 1.
  // Without it, flag 0 goes to the primary depth and flag 1 does not.
  for (const Case c : {Case{true, 1, true}, Case{false, 0, true}, Case{false, 1, false}}) {
    restart();
    if (!c.demo) engine().demoSource().markInactive();
    engine().handle(SourceDepthMessage(42.5f, 1, c.frequencyFlag));
    EXPECT_EQ(engine().readPrimaryDepth().value == 42.5f, c.primary) << c.demo << c.frequencyFlag;
  }
}

TEST_F(PingCycle, WithoutTheDemoSourceTheChartScrollsOnEmptyPings) {
  SharedHandle<ChartView> view = engine().createView(40, 30, 0, 0, 0, true);
  engine().demoSource().markInactive();
  cycles(10);
  // The duty posts the empty ping itself; nothing was found in it.
  EXPECT_EQ(engine().pingsReceived(), 10u);
  // Ten pings, the first dropped as the first after start: nine are processed and nine columns are
  // painted.
  EXPECT_EQ(engine().pingsProcessed(), 9u);
  EXPECT_EQ(view->paintedColumns(), 9);
  EXPECT_FALSE(engine().bottomValid());
  EXPECT_EQ(engine().lastBottomRow(), 2000);
}

TEST_F(PingCycle, TheSavedSensitivityIsWrittenAtTheNextProcessedPing) {
  engine().setChartOptions(ChartOptions{32, 0, 1, 0});  // manual: the duty keeps the percent
  cycles(2);
  engine().setSavedSensitivity(SavedSensitivity{60, -5});
  SharedArray<std::uint8_t> bytes;
  // setSavedSensitivity has not written the record yet, so reading it does not succeed.
  EXPECT_NE(dataStorage().read(SavedSensitivityRecord, 0, bytes), StorageOk);
  cycle();
  // The bias follows the noise on every duty; the percent is the one loaded.
  EXPECT_EQ(engine().getSavedSensitivity().percent, 60);
}

// The alarm hook is a plain function pointer, so what it sees is kept in these globals.
std::vector<std::uint8_t> soundsPlayed;
SonarEngine* soundingEngine = nullptr;
bool soundedUnderTheLock = false;
// Raising an alarm takes the Alarms server's lock and may arm a timer of the event generator,
// whose lock comes before the engine's: the engine's lock must be free here.
void recordSound(std::uint8_t sound) {
  soundsPlayed.push_back(sound);
  // A nonzero count means the engine's lock is held while the sound is raised.
  if (soundingEngine->lock().count() != 0) soundedUnderTheLock = true;
}

TEST_F(PingCycle, FishAreRecordedDrawnAndSoundedOnceEachWithFishSymbolsOn) {
  SharedHandle<ChartView> view = engine().createView(289, 304, 0, 0, 0, true);
  engine().setSonarOptions(SonarOptions{1, 0, 1, 0});
  engine().setAlarmSound(&recordSound);
  engine().setFishAlarm(true);
  soundsPlayed.clear();
  soundingEngine = &engine();
  cycles(600);
  FishTracker& fish = engine().fishTracker();
  ASSERT_GT(fish.fishCount(), 0);
  // Each recorded fish sounds exactly once.
  EXPECT_EQ(soundsPlayed.size(), static_cast<std::size_t>(fish.fishCount()));
  EXPECT_FALSE(soundedUnderTheLock);
  int drawn = 0;
  // Walks the ring from the slot after tail round to head, oldest to newest, so the sounds,
  // recorded in the order they were played, pair up with the fish.
  for (int slot = FishTracker::nextSlot(fish.tail()); ; slot = FishTracker::nextSlot(slot)) {
    const FishTracker::Fish& f = fish.fish(slot);
    EXPECT_EQ(soundsPlayed[static_cast<std::size_t>(drawn)], fishSymbol(static_cast<int>(f.sizeClass)).alarmSound);
    ++drawn;
    if (slot == fish.head()) break;
  }
  // The newest fish is on the chart: its symbol's fill is there, left of its ping's column.
  const FishTracker::Fish& newest = fish.fish(fish.head());
  EXPECT_TRUE(newest.drawn);
  const FishSymbol& symbol = fishSymbol(static_cast<int>(newest.sizeClass));
  // The number of columns painted since the fish's ping.
  const int age = static_cast<int>(view->newestTime() - newest.timeStamp);
  const int row = static_cast<int>(std::lround(newest.depth / view->depthPerRow()));
  int fill = 0;
  for (int sx = 0; sx < symbol.width; ++sx) {
    for (int sy = 0; sy < symbol.height; ++sy) {
      if (symbol.at(sx, sy) != FishSymbol::kFill) continue;
      // Symbol column sx lands width − sx columns before the ping's column: for width 10 and age
      // 3, sx 0 reads 13 columns back and sx 9 reads 4. Fill pixels are expected to read 0.
      fill += view->pixel(view->ringColumn(age + symbol.width - sx), row + sy) == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(fill, 0);
}

TEST_F(PingCycle, FishDepthsAreWrittenAboveAndBeforeTheirSymbols) {
  SharedHandle<ChartView> view = engine().createView(289, 304, 0, 0, 0, true);
  engine().setSonarOptions(SonarOptions{1, 0, 1, 1});
  cycles(300);
  FishTracker& fish = engine().fishTracker();
  ASSERT_GT(fish.fishCount(), 0);
  const std::uint8_t body = graphicsRegistry().pixelOfIndex(26);
  const std::uint8_t halo = graphicsRegistry().pixelOfIndex(27);
  // If the text colour equalled the background, an unwritten chart would pass the count below.
  ASSERT_NE(body, view->backgroundPixel());
  // The newest fish whose text fits: its depth is written in the 13 rows above its symbol's row,
  // starting 10 columns before the symbol.
  for (int slot = fish.head(); slot != fish.tail(); slot = slot == 0 ? FishTracker::kRingSlots - 1 : slot - 1) {
    const FishTracker::Fish& f = fish.fish(slot);
    const FishSymbol& symbol = fishSymbol(static_cast<int>(f.sizeClass));
    const int row = static_cast<int>(std::lround(f.depth / view->depthPerRow()));
    // The column where the text begins, 10 columns before the symbol's left edge, counted back
    // from the newest column.
    const int age = static_cast<int>(view->newestTime() - f.timeStamp) + symbol.width + 10;
    // Skips fish with fewer than 13 rows above them, and fish whose 12 columns of text reach back
    // past the painted part of the chart.
    if (row < 13 || age + 12 >= view->paintedColumns()) continue;
    int text = 0;
    for (int dx = 0; dx < 12; ++dx) {
      for (int y = row - 13; y < row; ++y) {
        const std::uint8_t p = view->pixel(view->ringColumn(age - dx), y);
        text += (p == body || p == halo) ? 1 : 0;
      }
    }
    EXPECT_GT(text, 0) << "fish at " << f.depth << " ft";
    // Only the newest fish that fits is checked.
    return;
  }
  FAIL() << "no fish with room for its depth";
}

TEST_F(PingCycle, ATestConfigurationRestartsTheChartAndDropsThePingInFlight) {
  SharedHandle<ChartView> view = engine().createView(40, 30, 0, 0, 0, true);
  cycles(5);
  engine().pingTick();
  SharedHandle<Message> request;
  ASSERT_EQ(queue().get(request), ResultOk);
  engine().handle(*request);
  SonarEngine::TestConfiguration test;
  test.BLen = 120;
  test.CCor = 9;
  test.duty = 150;
  engine().setTestConfiguration(test);
  EXPECT_EQ(view->paintedColumns(), 0);
  EXPECT_EQ(engine().fishTracker().fishCount(), 0);
  EXPECT_EQ(engine().conditioner().state().BLen, 120);
  EXPECT_EQ(engine().conditioner().state().CCor, 3) << "the ping minimum looks at most 3 pings back";
  // Both values are clamped, CCor from 9 to 3 and the duty from 150 to 99, while BLen 120 is kept
  // as given.
  EXPECT_EQ(engine().testDuty(), 99);
  const std::uint32_t processed = engine().pingsProcessed();
  drain();
  // The ping that was in flight when the configuration changed is dropped when drain handles it.
  EXPECT_EQ(engine().pingsProcessed(), processed);
  cycle();
  // The next duty's ping becomes the first column of the restarted chart.
  EXPECT_EQ(view->paintedColumns(), 1);
}

TEST_F(PingCycle, MessagesOfOtherComponentsOrCodesChangeNothing) {
  cycles(2);
  const std::uint32_t received = engine().pingsReceived();
  // A Sonar code sent from another component, and codes the engine does not know, are not counted
  // as a received ping.
  engine().handle(Message(SonarId + 1, SonarPingReady));
  engine().handle(Message(SonarId, 5));
  engine().handle(Message(SonarId, 10003));
  EXPECT_EQ(engine().pingsReceived(), received);
}

}  // namespace
}  // namespace r50::test

// The event generator's events on the running unit in virtual time: the blink phase, the screen
// update and its thinning while the device is loaded, the ping events, the redraw requests to
// the group manager queues, the subscriber list and the start-up coordination.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "kernel/ComponentDirectory.h"
#include "kernel/IdleTask.h"
#include "kernel/QueueDirectory.h"
#include "servers/GroupManagerRequests.h"
#include "services/Audio.h"
#include "sonar/SonarEngine.h"
#include "tests/services/UnitRun.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// ---- Blink, screen updates and load ------------------------------------------------------------

constexpr std::uint32_t kBusyFromMs = 3000;
constexpr std::uint32_t kBusyForMs = 4000;
constexpr std::uint32_t kWatchUntilMs = 11000;

void logTimedEvent(FakeWindow&, std::uint32_t event) {
  if (event == EventBlink) {
    unitLog.add("blink %u %d", ticks(), eventGenerator().blinkOn() ? 1 : 0);
  } else if (event == EventScreenUpdate) {
    unitLog.add("screen %u %d", ticks(), eventGenerator().loadEstimate());
  }
}

// Keeps the processor busy for a while, so that the Idle task does not run.
void busyEntry(void*) {
  Kernel& kernel = Kernel::instance();
  while (kernel.clock().milliseconds() < kBusyFromMs) pauseTask(100);
  kernel.clock().compute(kBusyForMs);
  for (;;) pauseTask(100000);
}

void watcherEntry(void*) {
  EventGenerator& generator = eventGenerator();
  SonarEngine& engine = sonarEngine();
  auto* queue = new MessageQueue;
  while (!generator.startupSteps().sonarLinked) pauseTask(100);
  engine.setSimulator(SimulatorRecord{1, -1, 1});
  engine.subscribe(SonarEngine::Notification::PingDone, queue->id(), 1);
  engine.subscribe(SonarEngine::Notification::DepthUpdate, queue->id(), 1);
  static FakeWindow timed(eventBit(EventBlink) | eventBit(EventScreenUpdate), QueueId::none());
  timed.onNotify = &logTimedEvent;
  static FakeWindow pings(eventBit(EventPing) | eventBit(EventPingThinned), QueueId::none());
  static std::atomic<int> event2{0};
  static std::atomic<int> event3{0};
  pings.onNotify = [](FakeWindow&, std::uint32_t event) { (event == EventPing ? event2 : event3)++; };
  generator.subscribe(timed);
  generator.subscribe(pings);
  int pingsDone = 0;
  int depthUpdates = 0;
  while (Kernel::instance().clock().milliseconds() < kWatchUntilMs) {
    SharedHandle<Message> message = queue->receive();
    if (message->componentId != SonarId) continue;
    if (message->code == SonarPingDone) ++pingsDone;
    if (message->code == SonarDepthUpdate) ++depthUpdates;
  }
  generator.unsubscribe(timed);
  // Every task has done its work once the Idle task runs: the counts are complete.
  waitForIdle();
  for (SharedHandle<Message> message; queue->get(message) == ResultOk;) {
    if (message->code == SonarPingDone) ++pingsDone;
    if (message->code == SonarDepthUpdate) ++depthUpdates;
  }
  unitLog.add("pings %d depth %d event2 %d event3 %d", pingsDone, depthUpdates, event2.load(), event3.load());
  unitDone.store(true);
  for (;;) queue->receive();
}

struct Timed {
  std::uint32_t tick;
  int value;
};

TEST(EventGeneratorEvents, BlinkScreenUpdatesAndPingsFollowTheLoad) {
  const auto lines = runUnit({{{120, &watcherEntry, nullptr, true, 4096, "Watcher"},
                               {30, &busyEntry, nullptr, true, 4096, "Busy"}}});
  ASSERT_FALSE(lines.empty());
  std::vector<Timed> blinks;
  std::vector<Timed> screens;
  int pings = -1, depth = -1, event2 = -1, event3 = -1;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    Timed t{};
    if (word == "blink" && in >> t.tick >> t.value) blinks.push_back(t);
    else if (word == "screen" && in >> t.tick >> t.value) screens.push_back(t);
    else if (word == "pings") {
      std::string w;
      in >> pings >> w >> depth >> w >> event2 >> w >> event3;
    } else {
      ADD_FAILURE() << line;
    }
  }

  // Blink: the phase flips at every edge, 40 ticks (800 ms) on and 20 ticks (400 ms) off, whether
  // the device is loaded or not.
  ASSERT_GT(blinks.size(), 10u);
  for (std::size_t i = 1; i < blinks.size(); ++i) {
    EXPECT_NE(blinks[i].value, blinks[i - 1].value) << "edge " << i;
    EXPECT_EQ(blinks[i].tick - blinks[i - 1].tick, blinks[i - 1].value == 1 ? 40u : 20u) << "edge " << i;
  }

  // Screen updates: every second tick (40 ms) while the device idles; while the load estimate is
  // 40 or more, every fourth (80 ms). The load rises while the busy task keeps the Idle task from
  // running and falls again after.
  ASSERT_GT(screens.size(), 100u);
  int thinned = 0;
  int maxLoad = 0;
  for (std::size_t i = 1; i < screens.size(); ++i) {
    const Timed& before = screens[i - 1];
    const Timed& after = screens[i];
    const std::uint32_t gap = after.tick - before.tick;
    maxLoad = std::max(maxLoad, after.value);
    if (before.value >= 40 && after.value >= 40) {
      EXPECT_EQ(gap, 4u) << "at tick " << after.tick << " load " << after.value;
      ++thinned;
    } else if (before.value < 40 && after.value < 40) {
      EXPECT_EQ(gap, 2u) << "at tick " << after.tick << " load " << after.value;
    } else {
      EXPECT_TRUE(gap == 2u || gap == 4u) << "at tick " << after.tick;
    }
  }
  EXPECT_EQ(maxLoad, 80);
  EXPECT_GT(thinned, 20);
  EXPECT_LT(screens.back().value, 40) << "the load falls once the device idles again";

  // Pings: each processed ping fires event 2, or event 3 when it is thinned; every depth update
  // fires event 3 as well. Some pings were thinned while the device was loaded.
  ASSERT_GT(pings, 50);
  EXPECT_EQ(event2 + event3, pings + depth);
  EXPECT_GT(event3, depth);
  EXPECT_GT(event2, event3 - depth);
}

// ---- Redraw requests and the subscriber list ---------------------------------------------------

// Notifications that a test's window saw in order, as "NAME EVENT" lines.
void logNotify(FakeWindow& window, std::uint32_t event) { unitLog.add("%s %u", window.name, event); }

// Takes every redraw request `queue` holds, as "NAME reason R" lines, and anything else as "NAME ?".
void drainRedraws(MessageQueue& queue, const char* name) {
  for (SharedHandle<Message> message; queue.get(message) == ResultOk;) {
    const auto* redraw = dynamic_cast<const WordMessage*>(message.get());
    if (redraw != nullptr && redraw->componentId == GroupManagerId && redraw->code == RequestRedrawCode) {
      unitLog.add("%s reason %u", name, redraw->value);
    } else {
      unitLog.add("%s ?", name);
    }
  }
}

// Fires `event` from this task through the client, lets the event generator deliver it and logs
// what the three group manager queues got.
void fireAndDrain(EventGeneratorClient& client, std::uint32_t event, MessageQueue* managers[3]) {
  unitLog.add("fire %u", event);
  client.fireEvent(event);
  pauseTask(100);
  drainRedraws(*managers[0], "Q1");
  drainRedraws(*managers[1], "Q2");
  drainRedraws(*managers[2], "Q3");
}

SharedHandle<FakeWindow> makeWindow(const char* name, std::uint64_t events, QueueId manager) {
  SharedHandle<FakeWindow> window = makeShared<FakeWindow>(events, manager);
  window->name = name;
  window->onNotify = &logNotify;
  return window;
}

// G is closed by H's notification while the event is being delivered: H unsubscribes it and
// drops the last handle outside the event generator.
SharedHandle<FakeWindow> windowG;
class ClosingWindow final : public FakeWindow {
 public:
  using FakeWindow::FakeWindow;
  ~ClosingWindow() override { unitLog.add("%s freed", name); }
};

void busEntry(void*) {
  EventGenerator& generator = eventGenerator();
  static MessageQueue* managers[3] = {new MessageQueue, new MessageQueue, new MessageQueue};
  while (!generator.startupSteps().sonarLinked) pauseTask(100);
  // The demo sonar's notifications would fire events in between; only the events fired here
  // count.
  for (int list = 0; list < SonarEngine::kNotificationLists; ++list) {
    sonarEngine().unsubscribe(static_cast<SonarEngine::Notification>(list), generator.ownQueue(), 0);
  }
  EventGeneratorClient client;

  // Two windows served by Q1, one by Q2, one by Q3 that wants another event.
  const std::uint64_t wanted = eventBit(50) | eventBit(EventPing) | eventBit(13);
  SharedHandle<FakeWindow> a = makeWindow("A", wanted, managers[0]->id());
  SharedHandle<FakeWindow> b = makeWindow("B", wanted, managers[0]->id());
  SharedHandle<FakeWindow> c = makeWindow("C", eventBit(50), managers[1]->id());
  SharedHandle<FakeWindow> d = makeWindow("D", eventBit(51), managers[2]->id());
  for (FakeWindow* w : {a.get(), b.get(), c.get(), d.get()}) generator.subscribe(*w);
  unitLog.add("again: %d", generator.subscribe(*a) ? 1 : 0);
  fireAndDrain(client, 50, managers);
  fireAndDrain(client, EventPing, managers);
  fireAndDrain(client, 13, managers);

  // Messages whose class does not match their code are dropped unread.
  static FakeWindow all(~(eventBit(EventBlink) | eventBit(EventScreenUpdate)), QueueId::none());
  generator.subscribe(all);
  const QueueId own = generator.ownQueue();
  queueDirectory().send(own, makeShared<Message>(EventGeneratorId, EventGeneratorFireEvent), -1);
  queueDirectory().send(own, makeShared<Message>(EventGeneratorId, EventGeneratorTimerExpiry), -1);
  queueDirectory().send(own, makeShared<Message>(SonarId, SonarTripleUpdate), -1);
  queueDirectory().send(own, makeShared<Message>(SonarId, SonarSensitivityUpdate), -1);
  queueDirectory().send(own, makeShared<Message>(SonarId, SonarPingDone), -1);
  queueDirectory().send(own, makeShared<Message>(ComponentServerId, ProviderNotification::kCode), -1);
  pauseTask(100);
  unitLog.add("events from mismatched messages: %d", all.notified.load());
  generator.unsubscribe(all);

  // A window closed while an event is delivered is called from the copy of the list, and freed
  // only after it.
  SharedHandle<FakeWindow> h = makeWindow("H", eventBit(53), QueueId::none());
  h->onNotify = [](FakeWindow& window, std::uint32_t event) {
    logNotify(window, event);
    eventGenerator().unsubscribe(*windowG);
    windowG.reset();
  };
  windowG = SharedHandle<FakeWindow>(new ClosingWindow(eventBit(53), QueueId::none()));
  windowG->name = "G";
  windowG->onNotify = &logNotify;
  generator.subscribe(*h);
  generator.subscribe(*windowG);
  fireAndDrain(client, 53, managers);
  generator.unsubscribe(*h);

  // 45 subscribers at most: A..D, the unit's own windows (its start-up page) and as many more;
  // the 46th is ignored until a place is free.
  static std::atomic<int> notified52{0};
  SharedHandle<FakeWindow> extra[42];
  const int free = EventGenerator::kMaxSubscribers - generator.subscriberCount();
  int accepted = 0;
  for (auto& window : extra) {
    window = makeShared<FakeWindow>(eventBit(52), QueueId::none());
    window->onNotify = [](FakeWindow&, std::uint32_t) { ++notified52; };
    accepted += generator.subscribe(*window) ? 1 : 0;
  }
  unitLog.add("accepted %s, subscribers %d", accepted == free ? "every free place" : "a wrong count",
              generator.subscriberCount());
  client.fireEvent(52);
  pauseTask(100);
  unitLog.add("notified %s, 46th %d", notified52.load() == accepted ? "the accepted" : "a wrong count",
              extra[41]->notified.load());
  unitLog.add("after an unsubscribe: %d", generator.unsubscribe(*d) && generator.subscribe(*extra[41]) ? 1 : 0);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

TEST(EventGeneratorEvents, OneRedrawRequestPerGroupManagerQueueAndEvent) {
  const auto lines = runUnit({{{120, &busEntry, nullptr, true, 4096, "Windows"}}});
  EXPECT_THAT(lines, ElementsAre("again: 0",
                                 // Delivery mode 2 for most events, 1 for a ping, 0 for event 13.
                                 "fire 50", "A 50", "B 50", "C 50", "Q1 reason 2", "Q2 reason 2",
                                 "fire 2", "A 2", "B 2", "Q1 reason 1",
                                 "fire 13", "A 13", "B 13", "Q1 reason 0",
                                 "events from mismatched messages: 0",
                                 "fire 53", "H 53", "G 53", "G freed",
                                 "accepted every free place, subscribers 45", "notified the accepted, 46th 0",
                                 "after an unsubscribe: 1"));
}

// ---- Start-up coordination ----------------------------------------------------------------------

std::atomic<int> envelopesPlayed{0};
EventGenerator::StartupEnvelope envelopeSeen;
void countEnvelope(const EventGenerator::StartupEnvelope& envelope) {
  envelopeSeen = envelope;
  ++envelopesPlayed;
}
void wireEnvelope() { eventGenerator().setEnvelopePlayer(&countEnvelope); }

void startupEntry(void*) {
  EventGenerator& generator = eventGenerator();
  while (ticks() < 20) pauseTask(100);
  // Providers announced again change nothing: each step runs once.
  const QueueId own = generator.ownQueue();
  for (std::uint32_t component : {AudioId, DataStorageId, GraphicsId, SonarId, EventGeneratorId}) {
    queueDirectory().send(own, makeShared<ProviderNotification>(component, own, ComponentInfo{1, 0, 0}), -1);
  }
  // The sonar is linked: with its simulator on, its pings reach the windows.
  sonarEngine().setSimulator(SimulatorRecord{1, -1, 1});
  static FakeWindow pings(eventBit(EventPing), QueueId::none());
  generator.subscribe(pings);
  pauseTask(1000);
  const EventGenerator::StartupSteps steps = generator.startupSteps();
  unitLog.add("envelope %d: %u %d %u %d %u", envelopesPlayed.load(), envelopeSeen.attackMs, envelopeSeen.peak,
              envelopeSeen.decayMs, envelopeSeen.sustain, envelopeSeen.releaseMs);
  unitLog.add("sonar linked %d, pings seen %d", steps.sonarLinked ? 1 : 0, pings.notified.load() > 5 ? 1 : 0);
  unitLog.add("start mode %u", Kernel::instance().startMode().testMode);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

class StartupOrder : public ::testing::TestWithParam<bool> {};

TEST_P(StartupOrder, EachStepRunsOnceWhateverTheOrderOfTheProviders) {
  UnitRun run{{{120, &startupEntry, nullptr, true, 4096, "Startup"}}};
  run.eventGeneratorFirst = GetParam();
  run.mode = StartMode{StartMode::TuningTest, false};
  run.beforeStart = &wireEnvelope;
  // The Audio server without the unit's wiring, which would hand over the real envelope player.
  run.replacedRows = {{210, &audioServerEntry, nullptr, false, 0, "Audio"}};
  EXPECT_THAT(runUnit(run), ElementsAre("envelope 1: 20 1024 20 512 100", "sonar linked 1, pings seen 1",
                                        "start mode 3"));
}

// The unit's order (every provider is there when the event generator starts), and the event
// generator first, hearing of each provider as it registers.
INSTANTIATE_TEST_SUITE_P(Orders, StartupOrder, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "EventGeneratorFirst" : "UnitOrder"; });

}  // namespace
}  // namespace r50::test

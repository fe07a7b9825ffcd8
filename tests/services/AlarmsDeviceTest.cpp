// The Alarms server in a running device, in virtual time: alarms raised through clients on a
// task of their own, the pop-up requests at a stand-in group manager, the demo notice ending by a
// timer, and the factory test mode in which nothing is raised.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform/HostPlatform.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/IdleTask.h"
#include "kernel/Initialization.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "kernel/ServerRegistration.h"
#include "services/Alarms.h"
#include "services/AlarmsClient.h"
#include "sonar/SonarEngine.h"
#include "tests/services/AlarmFakes.h"
#include "tests/support/ChildProcess.h"
#include "unit/UnitTaskTable.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

std::uint32_t now() { return Kernel::instance().clock().milliseconds(); }

// The event generator's timers as a task of its own: it looks at the armed timers every 100 ms
// and sends each owner its expiry when it is due.
class TimerTask final : public FakeTimers {
 public:
  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override {
    return FakeTimers::startOneShot(now() + ms, tag, owner);  // kept as the due time
  }
  void run() {
    auto* queue = new MessageQueue;
    for (;;) {
      queue->wait(100);
      for (SharedHandle<Message> marker; queue->get(marker) == ResultOk;) {
      }
      // Due timers are taken out under the kernel lock and sent after it: a send may hand the
      // processor to the owner.
      Armed due[8];
      int dueCount = 0;
      {
        KernelLock::Guard guard(kernelLock());
        for (int i = 0; i < count;) {
          if (armed[i].ms > now()) {
            ++i;
            continue;
          }
          due[dueCount++] = armed[i];
          armed[i] = armed[--count];
        }
      }
      for (int i = 0; i < dueCount; ++i) {
        queueDirectory().send(due[i].owner, SharedHandle<Message>(new FakeExpiry(due[i].tag)), 12000);
      }
    }
  }
};

FakeAudio* sound = nullptr;
TimerTask* timers = nullptr;
Log* log = nullptr;

void timerEntry(void*) { timers->run(); }

// A client made before the Alarms server registered: it never reaches it.
void earlyClientEntry(void*) {
  auto* client = new AlarmsClient;
  log->add("early client %u", unsigned(client->raise(DeepAlarm)));
}

void alarmsEntry(void* registration) {
  alarmsServerEntry(registration);
  alarms().link(sound, timers);
  alarms().setSoundSettings(kSoundsOn, 0);
}

// Logs every request it receives with its time.
void groupManagerEntry(void*) {
  auto* queue = new MessageQueue;
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  for (;;) {
    SharedHandle<Message> message = queue->receive();
    char text[48];
    describeRequest(*message, text, sizeof text);
    log->add("%s @%u", text, unsigned(now()));
  }
}

void sleepUntil(MessageQueue& queue, std::uint32_t ms) {
  while (now() < ms) {
    queue.wait(100);
    for (SharedHandle<Message> marker; queue.get(marker) == ResultOk;) {
    }
  }
}

void logState(const char* what) {
  const std::uint16_t count = alarms().activeCount();
  std::uint32_t id = 0;
  std::uint16_t sequence = 0;
  alarms().activeAt(0, id, sequence);
  log->add("%s @%u: %u active, head %d, %s %s", what, unsigned(now()), unsigned(count), count != 0 ? int(id) : -1,
           sound->playing ? "playing" : "silent", sound->playing ? sound->playingName : "");
}

// Raises and clears through a client of its own, at set device times.
void raiserEntry(void*) {
  auto* client = new AlarmsClient;
  auto* queue = new MessageQueue;
  sleepUntil(*queue, 1000);
  client->raise(DemoModeAlarm);
  logState("demo raised");
  sleepUntil(*queue, 6000);
  logState("demo over");
  client->raise(FishAlarmHuge);
  logState("fish raised");
  sleepUntil(*queue, 7000);
  client->raise(DeepAlarm, String(" 120"));
  client->raise(ShallowAlarm);
  logState("deep and shallow");
  sleepUntil(*queue, 7500);
  client->clear(ShallowAlarm);
  logState("shallow cleared");
  client->clear(DeepAlarm);
  logState("deep cleared");
  for (;;) queue->receive();
}

constexpr TaskRow kTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &earlyClientEntry, nullptr, false, 0, "EarlyClient"},
    {140, &timerEntry, nullptr, true, 4096, "Timers"},
    {130, &alarmsEntry, nullptr, false, 0, "Alarms"},
    {110, &raiserEntry, nullptr, true, 8192, "Raiser"},
    {100, &groupManagerEntry, nullptr, true, 4096, "GroupManager"},
};

std::vector<std::string> runDevice(StartMode mode) {
  ChildOutcome outcome = runInChildProcess([mode](std::string& output) {
    sound = new FakeAudio;
    timers = new TimerTask;
    log = new Log;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), mode, {nullptr, nullptr, kTable});
    sleeper->sleepUntil(8000);
    Kernel::Interrupt interrupt(device.kernel);
    for (int i = 0; i < log->count; ++i) output += std::string(log->lines[i]) + "\n";
  });
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.output;
  std::vector<std::string> result;
  std::istringstream stream(outcome.output);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(AlarmsDevice, AlarmsRaisedFromATaskSoundShowAndEndOnTheirTimer) {
  EXPECT_THAT(runDevice(StartMode{}),
              ElementsAre("early client 10000",
                          "demo raised @1000: 1 active, head 9, playing builtin 9/0",
                          // The group manager runs below the raiser: its log follows.
                          "open 2/8/0 @1000",
                          "demo over @6000: 0 active, head -1, silent ",
                          // Heard in full, though the alarm itself is gone at once; no pop-up.
                          "fish raised @6000: 0 active, head -1, playing builtin 6/0",
                          // The timer's expiry reached the server 5000 ms after the raise.
                          "close 2/8/0 @6000",
                          "deep and shallow @7000: 2 active, head 1, playing builtin 1/0",
                          "open 2/8/0 @7000", "open 2/8/0 @7000",
                          "shallow cleared @7500: 1 active, head 0, playing builtin 0/0",
                          "deep cleared @7500: 0 active, head -1, silent ",
                          "open 2/8/0 @7500", "close 2/8/0 @7500"));
}

TEST(AlarmsDevice, InAFactoryTestModeNothingIsRaised) {
  EXPECT_THAT(runDevice(StartMode{StartMode::FactoryTest, false}),
              ElementsAre("early client 10000",
                          "demo raised @1000: 0 active, head -1, silent ",
                          "demo over @6000: 0 active, head -1, silent ",
                          "fish raised @6000: 0 active, head -1, silent ",
                          "deep and shallow @7000: 0 active, head -1, silent ",
                          "shallow cleared @7500: 0 active, head -1, silent ",
                          "deep cleared @7500: 0 active, head -1, silent "));
}

// A clear on a higher task overtakes a raise between its change of the list and its pop-up
// request: the sound side wakes the clearer while the raiser holds the server's lock. The
// requests must still end with the state the list is in, the pop-up closed.
QueueId clearerQueue;

class OvertakingSound final : public FakeAudio {
 public:
  std::int32_t play(const AudioProgramHandle& program, std::uint32_t mode) override {
    const std::int32_t id = FakeAudio::play(program, mode);
    if (!woken) {
      woken = true;
      queueDirectory().send(clearerQueue, SharedHandle<Message>(new Message(99, 0)));
    }
    return id;
  }
  bool woken = false;
};

void clearerEntry(void*) {
  auto* queue = new MessageQueue;
  clearerQueue = queue->id();
  auto* client = new AlarmsClient;
  queue->receive();
  client->clear(DeepAlarm);
  logState("cleared");
  for (;;) queue->receive();
}

void overtakenRaiserEntry(void*) {
  auto* client = new AlarmsClient;
  auto* queue = new MessageQueue;
  sleepUntil(*queue, 1000);
  client->raise(DeepAlarm);
  logState("raised");
  for (;;) queue->receive();
}

constexpr TaskRow kOvertakingTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {130, &alarmsEntry, nullptr, false, 0, "Alarms"},
    {120, &clearerEntry, nullptr, true, 8192, "Clearer"},
    {110, &overtakenRaiserEntry, nullptr, true, 8192, "Raiser"},
    {100, &groupManagerEntry, nullptr, true, 4096, "GroupManager"},
};

TEST(AlarmsDevice, PopUpRequestsEndWithTheListsStateWhenAClearOvertakesARaise) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    sound = new OvertakingSound;
    log = new Log;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kOvertakingTable});
    sleeper->sleepUntil(2000);
    Kernel::Interrupt interrupt(device.kernel);
    for (int i = 0; i < log->count; ++i) output += std::string(log->lines[i]) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  std::vector<std::string> lines;
  std::istringstream stream(outcome.output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // The raise's own request would have opened a pop-up for an alarm that is gone.
  EXPECT_THAT(lines, ElementsAre("cleared @1000: 0 active, head -1, silent ",
                                 "raised @1000: 0 active, head -1, silent ", "close 2/8/0 @1000"));
}

// The unit's own task table: the sonar engine's demo pings, fish identification on and the fish
// alarm switched on. Every fish found sounds its alarm through the unit's wiring, and none stays
// in the list or asks for a pop-up.

// The alarms still listed and the pop-up requests asked for, as the watcher task read them near
// the end of the run (a mutex is taken only on a task's own thread).
std::atomic<int> activeNearTheEnd{-1};
std::atomic<int> requestsMade{-1};

void fishWatcherEntry(void*) {
  alarms().link(sound, nullptr);
  SonarEngine& engine = sonarEngine();
  engine.setSimulator(SimulatorRecord{1, -1, 1});
  engine.setSonarOptions(SonarOptions{1, 0, 1, 0});
  engine.setFishAlarm(true);
  auto* queue = new MessageQueue;
  queue->wait(39000);
  activeNearTheEnd.store(alarms().activeCount());
  requestsMade.store(static_cast<int>(alarms().popupRequests()));
  for (;;) queue->receive();
}

TEST(AlarmsDevice, TheSonarEnginesFishAlarmsSoundThroughTheAlarmsServer) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    sound = new FakeAudio;
    static std::vector<TaskRow> rows(kUnitTaskTable.begin(), kUnitTaskTable.end());
    rows.push_back(TaskRow{60, &fishWatcherEntry, nullptr, true, 4096, "FishWatcher"});
    static TaskTableView table(rows);
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, table});
    sleeper->sleepUntil(40000);
    Kernel::Interrupt interrupt(device.kernel);
    int fish = 0;
    int other = 0;
    for (int i = 0; i < sound->log.count; ++i) {
      int type = -1;
      if (std::sscanf(sound->log.lines[i], "play builtin %d/", &type) != 1) continue;
      (type >= 3 && type <= 6 ? fish : other) += 1;
    }
    output = "fish sounds " + std::to_string(fish) + ", other sounds " + std::to_string(other) + ", active " +
             std::to_string(activeNearTheEnd.load()) + ", pop-up requests " + std::to_string(requestsMade.load());
  }, 120);
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  int fish = 0;
  ASSERT_EQ(std::sscanf(outcome.output.c_str(), "fish sounds %d", &fish), 1) << outcome.output;
  EXPECT_GT(fish, 0) << outcome.output;
  EXPECT_NE(outcome.output.find(", other sounds 0, active 0, pop-up requests 0"), std::string::npos)
      << outcome.output;
}

}  // namespace
}  // namespace r50::test

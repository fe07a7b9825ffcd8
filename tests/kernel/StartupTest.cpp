// The whole device starting up: the start-up task walks the task table and the tasks take the
// processor in priority order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/platform/HostPlatform.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/IdleTask.h"
#include "kernel/Initialization.h"
#include "unit/UnitTaskTable.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "kernel/ServerRegistration.h"
#include "kernel/TickThread.h"
#include "tests/support/ChildProcess.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

struct SwitchTrace {
  const char* names[256] = {};
  int count = 0;
  static void record(void* context, const Task*, const Task* to) {
    auto* trace = static_cast<SwitchTrace*>(context);
    if (trace->count < 256) trace->names[trace->count++] = to->name();
  }
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(DeviceStartup, StartsEveryTaskInTableOrderAndRunsThemByPriority) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    auto* trace = new SwitchTrace;
    Device& device = startDevice(host->platform(), StartMode{}, {&SwitchTrace::record, trace, kUnitTaskTable});
    // A second of device time: the tick runs 50 times and readies nobody.
    sleeper->sleepUntil(1000);
    Kernel::Interrupt interrupt(device.kernel);
    for (int i = 0; i < trace->count; ++i) output += std::string("switch ") + trace->names[i] + "\n";
    output += std::string("running ") + device.kernel.currentTask()->name() + "\n";
    for (const Task* t = device.kernel.blockedList().head(); t != nullptr; t = TaskList::next(*t)) {
      output += std::string("blocked ") + t->name() + "\n";
    }
    output += "ready " + std::to_string(device.kernel.readyList().count()) + "\n";
    output += "ticks " + std::to_string(device.tick.tickCount()) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0);
  // Initialization first; ComponentServer (255) outranks it and runs at once until it blocks;
  // once Initialization blocks, the others run from the highest priority down, Idle last. From
  // then on every tick wakes the EventGenerator; every third tick the Sonar task's ping cycle
  // runs first and its notifications reach the EventGenerator in the same turn; once a second
  // the group manager's periodic timer gives it a turn after the EventGenerator's.
  std::vector<std::string> seen = lines(outcome.output);
  ASSERT_GE(seen.size(), 8u);
  EXPECT_THAT(std::vector<std::string>(seen.begin(), seen.begin() + 8),
              ElementsAre("switch Initialization", "switch ComponentServer", "switch Initialization",
                          "switch Sonar", "switch DataStorage", "switch EventGenerator",
                          "switch GroupManager", "switch Idle"));
  auto follows = [&](std::size_t at, std::initializer_list<const char*> names) {
    if (at + names.size() > seen.size()) return false;
    for (const char* name : names) {
      if (seen[at++] != std::string("switch ") + name) return false;
    }
    return true;
  };
  std::size_t next = 8;
  int tickTurns = 0;
  int pingCycles = 0;
  int managerTurns = 0;
  for (;;) {
    if (follows(next, {"EventGenerator", "Idle"})) {
      next += 2;
      ++tickTurns;
    } else if (follows(next, {"Sonar", "EventGenerator", "Idle"})) {
      next += 3;
      ++pingCycles;
    } else if (follows(next, {"EventGenerator", "GroupManager", "Idle"})) {
      next += 3;
      ++tickTurns;
      ++managerTurns;
    } else {
      break;
    }
  }
  EXPECT_GE(pingCycles, 15);
  EXPECT_GE(tickTurns + pingCycles, 49);
  EXPECT_LE(managerTurns, 1);
  EXPECT_THAT(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(next), seen.end()),
              ElementsAre("running Idle",
                          // The blocked list is in priority order.
                          "blocked ComponentServer", "blocked Initialization", "blocked Sonar",
                          "blocked DataStorage", "blocked EventGenerator", "blocked GroupManager",
                          "ready 0", "ticks 50"));
}

// Starts the device from `table` in virtual time, lets it run for a second and returns what
// `inspect` writes, inside the interrupt bracket, about the running device.
std::string startAndInspect(TaskTableView table, void (*inspect)(Device&, std::string&)) {
  ChildOutcome outcome = runInChildProcess([&](std::string& output) {
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, table});
    sleeper->sleepUntil(1000);
    Kernel::Interrupt interrupt(device.kernel);
    inspect(device, output);
  });
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitStatus, 0);
  return outcome.output;
}

TEST(DeviceStartup, EveryServerRegistersWithItsKindQueueAndInfo) {
  std::string report = startAndInspect(kUnitTaskTable, [](Device&, std::string& out) {
    struct Expected {
      std::uint32_t id;
      const char* queue;  // "own", "forwarded" or "none"
      ComponentInfo info;
    };
    const Expected servers[] = {
        {1, "own", {1, 0, 0}},        {2, "forwarded", {1, 0, 0}}, {3, "none", {2, 0, 0}},
        {6, "own", {1, 0, 0}},        {10, "forwarded", {1, 0, 0}}, {11, "own", {1, 0, 0}},
        {12, "forwarded", {1, 0, 0}}, {13, "forwarded", {1, 0, 0}}, {14, "none", {1, 0, 0}},
        {20, "own", {1, 0, 0}},       {22, "forwarded", {1, 0, 0}}, {25, "own", {1, 0, 0}},
    };
    QueueId shared = QueueId::none();
    for (const Expected& server : servers) {
      QueueId queue;
      ComponentInfo info;
      std::uint8_t kind = 0;
      const std::string name = "component " + std::to_string(server.id) + ": ";
      if (componentDirectory().lookup(server.id, queue, info, &kind) != 0) {
        out += name + "not registered\n";
        continue;
      }
      if (kind != kServerKind) out += name + "wrong kind\n";
      if (info != server.info) out += name + "wrong info\n";
      MessageQueue* found = queueDirectory().find(queue);
      std::string got = queue == QueueId::none() ? "none"
                        : found == nullptr       ? "dead"
                        : found->forwardId() == queue ? "own"
                                                      : "forwarded";
      if (got != server.queue) out += name + got + " queue, not " + server.queue + "\n";
      if (got == "forwarded") {
        if (shared == QueueId::none()) shared = found->forwardId();
        if (found->forwardId() != shared) out += name + "forwards elsewhere\n";
      }
    }
    out += "checked";
  });
  EXPECT_EQ(report, "checked");
}

// A hosted server of component 50 that notes which task runs its handler.
const char* handledOn = nullptr;
void noteHandler(SharedHandle<Message>&) { handledOn = Kernel::instance().currentTask()->name(); }
void echoServerEntry(void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  auto* queue = new MessageQueue;
  queue->setForward(registration.sharedQueue->id());
  registration.queueIndex = static_cast<std::int16_t>(queue->id().slot);
  registration.handler = &noteHandler;
  componentDirectory().registerProvider(50, kServerKind, queue->id(), {1, 0, 0});
}
void clientEntry(void*) {
  QueueId server;
  ComponentInfo info;
  componentDirectory().lookup(50, server, info);
  queueDirectory().send(server, SharedHandle<Message>(new Message(50, 1)));
  Kernel::instance().lock().enter();
  Kernel::instance().blockCurrentTask(WaitReason::Queue);
}
constexpr TaskRow kEchoTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &echoServerEntry, nullptr, false, 0, "Echo"},
    {100, &clientEntry, nullptr, true, 4096, "Client"},
};

TEST(DeviceStartup, AMessageToAHostedServerIsHandledOnTheStartupTasksThread) {
  std::string report = startAndInspect(kEchoTable, [](Device&, std::string& out) {
    out = handledOn != nullptr ? handledOn : "not handled";
  });
  EXPECT_EQ(report, "Initialization");
}

}  // namespace
}  // namespace r50::test

// The key server in a running device: subscribers' tasks receive KeyDown and KeyUp with their own
// tags, in the order the host sent the keys.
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
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "servers/KeyServer.h"
#include "tests/support/ChildProcess.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// What the subscriber tasks receive, written on their threads and read inside the interrupt
// bracket; no host allocation while the device runs.
struct Received {
  char lines[64][48] = {};
  int count = 0;
  void add(const char* who, const Message& m) {
    if (count >= 64) return;
    const auto* key = dynamic_cast<const KeyMessage*>(&m);
    if (key == nullptr) {
      std::snprintf(lines[count++], 48, "%s other %u/%u", who, unsigned(m.componentId),
                    unsigned(m.code));
      return;
    }
    std::snprintf(lines[count++], 48, "%s %s key %d tag %u @%u", who,
                  m.code == KeyServer::kKeyDown ? "down" : m.code == KeyServer::kKeyUp ? "up" : "?",
                  int(key->key), unsigned(key->tag),
                  unsigned(Kernel::instance().clock().milliseconds()));
  }
};
Received* received = nullptr;
MessageQueue* leavingQueue = nullptr;

// Subscribes with tag 7 and stays subscribed.
void stayingEntry(void*) {
  auto* queue = new MessageQueue;
  keyServer().subscribe(7, queue->id());
  for (;;) received->add("staying", *queue->receive());
}

// Subscribes with tag 3; after its second message it unsubscribes (a wrong tag first, which
// must not remove it) and goes on listening.
void leavingEntry(void*) {
  auto* queue = new MessageQueue;
  leavingQueue = queue;
  keyServer().subscribe(3, queue->id());
  // A third subscription does not fit: it is lost, and nobody else loses theirs.
  keyServer().subscribe(9, queue->id());
  for (int n = 1;; ++n) {
    received->add("leaving", *queue->receive());
    if (n == 2) {
      keyServer().unsubscribe(7, queue->id());
      keyServer().unsubscribe(3, queue->id());
    }
  }
}

constexpr TaskRow kKeyTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &keyServerEntry, nullptr, false, 0, "KeyServer"},
    {120, &stayingEntry, nullptr, true, 4096, "Staying"},
    {110, &leavingEntry, nullptr, true, 4096, "Leaving"},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(KeyServer, EverySubscriberGetsEachKeyWithItsTagUntilItUnsubscribes) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    received = new Received;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kKeyTable});
    struct Step {
      std::uint32_t at;
      bool press;
      KeyCode key;
    };
    const Step steps[] = {{100, true, KeyEnter}, {180, false, KeyEnter}, {300, true, KeyWaypoint},
                          {400, false, KeyWaypoint}};
    std::string activity;
    for (const Step& step : steps) {
      sleeper->sleepUntil(step.at);
      Kernel::Interrupt interrupt(device.kernel);
      step.press ? keyServer().keyPressed(step.key) : keyServer().keyReleased(step.key);
    }
    sleeper->sleepUntil(1000);
    Kernel::Interrupt interrupt(device.kernel);
    // The key server is registered under its component with a queue, as any hosted server.
    QueueId queue;
    ComponentInfo info;
    const bool found = componentDirectory().lookup(KeyServerId, queue, info) == 0 &&
                       queueDirectory().find(queue) != nullptr;
    output += std::string("registered ") + (found ? "yes" : "no") + "\n";
    output += "subscribers " + std::to_string(keyServer().subscriberCount()) + "\n";
    output += std::string("activity ") + (keyServer().takeKeyActivity() ? "yes" : "no");
    output += std::string(" then ") + (keyServer().takeKeyActivity() ? "yes" : "no") + "\n";
    for (int i = 0; i < received->count; ++i) output += std::string(received->lines[i]) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(lines(outcome.output),
              ElementsAre("registered yes", "subscribers 1", "activity yes then no",
                          // The higher-priority subscriber runs first; each key arrives at the
                          // moment the host sent it.
                          "staying down key 6 tag 7 @100", "leaving down key 6 tag 3 @100",
                          "staying up key 6 tag 7 @180", "leaving up key 6 tag 3 @180",
                          "staying down key 12 tag 7 @300", "staying up key 12 tag 7 @400"));
}

// A subscriber whose queue is full misses keys; the others still get them, and the key server
// goes on.
void fullEntry(void*) {
  auto* queue = new MessageQueue;
  for (int i = 0; i < MessageQueue::kMaxMessages; ++i) {
    queueDirectory().send(queue->id(), SharedHandle<Message>(new Message(99, 0)));
  }
  keyServer().subscribe(1, queue->id());
  Kernel::instance().lock().enter();
  Kernel::instance().blockCurrentTask(WaitReason::Queue);  // never reads its queue
}

constexpr TaskRow kFullTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &keyServerEntry, nullptr, false, 0, "KeyServer"},
    {130, &fullEntry, nullptr, true, 4096, "Full"},
    {120, &stayingEntry, nullptr, true, 4096, "Staying"},
};

TEST(KeyServer, ASubscriberWithAFullQueueMissesTheKeyAndTheOthersStillGetIt) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    received = new Received;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kFullTable});
    sleeper->sleepUntil(100);
    {
      Kernel::Interrupt interrupt(device.kernel);
      keyServer().keyPressed(KeyMenu);
    }
    sleeper->sleepUntil(200);
    Kernel::Interrupt interrupt(device.kernel);
    for (int i = 0; i < received->count; ++i) output += std::string(received->lines[i]) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(lines(outcome.output), ElementsAre("staying down key 4 tag 7 @100"));
}

}  // namespace
}  // namespace r50::test

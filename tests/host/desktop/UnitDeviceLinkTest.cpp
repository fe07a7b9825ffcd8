// The window's calls into a running device: keys reach the key server's subscribers at the
// moment they are made, and Exit or close reaches the group manager, whose stand-in ends the
// program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/desktop/UnitDeviceLink.h"
#include "host/platform/HostPlatform.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/IdleTask.h"
#include "kernel/Initialization.h"
#include "kernel/MessageQueue.h"
#include "servers/GroupManager.h"
#include "servers/KeyServer.h"
#include "tests/support/ChildProcess.h"

namespace r50::desktop {
namespace {

using ::testing::ElementsAre;

// Written on the recording task's thread, read inside the interrupt bracket.
struct Log {
  // The log holds 32 lines of at most 47 characters; later messages are dropped and longer text is
  // truncated by snprintf.
  char lines[32][48] = {};
  int count = 0;
  void add(const char* who, const Message& m) {
    if (count >= 32) return;
    // Only key messages add their key number; every line records component, code and receive time
    // in kernel milliseconds, for example "manager 12/0 key 6 @100".
    const auto* key = dynamic_cast<const KeyMessage*>(&m);
    char keyText[16] = "";
    if (key != nullptr) std::snprintf(keyText, sizeof keyText, " key %d", int(key->key));
    std::snprintf(lines[count++], 48, "%s %u/%u%s @%u", who, unsigned(m.componentId),
                  unsigned(m.code), keyText, unsigned(Kernel::instance().clock().milliseconds()));
  }
};
// The child sets this before starting the device, because the recorder task writes through it.
Log* logged = nullptr;

// Stands where the group manager is: registered as component 11, subscribed to the keys, and
// writing down everything it receives.
void recorderEntry(void*) {
  // The queue is never freed, and the loop below never returns, so the queue lasts as long as the
  // task.
  auto* queue = new MessageQueue;
  // Registering under GroupManagerId lets the link's refresh and shutdown requests reach this
  // queue.
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  // The recorder subscribes to the key server, so key messages land on the same queue and are
  // logged in arrival order.
  keyServer().subscribe(0, queue->id());
  for (;;) logged->add("manager", *queue->receive());
}

// This table runs the key server and the recorder, under the name GroupManager, in place of
// groupManagerEntry; kManagerTable runs the real manager.
constexpr TaskRow kRecorderTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &keyServerEntry, nullptr, false, 0, "KeyServer"},
    {100, &recorderEntry, nullptr, true, 4096, "GroupManager"},
};

constexpr TaskRow kManagerTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {100, &groupManagerEntry, nullptr, true, 10240, "GroupManager"},
};

// getline splits the text on newlines, so a trailing newline adds no empty element.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(UnitDeviceLink, KeysAndRequestsReachTheDeviceWhenMade) {
  // The device runs inside a child process, and the test checks its output and exit status.
  test::ChildOutcome outcome = test::runInChildProcess([](std::string& output) {
    logged = new Log;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kRecorderTable});
    UnitDeviceLink link;
    const std::int32_t both[] = {KeyEnter, KeyWaypoint};
    const std::int32_t enter[] = {KeyEnter};
    // With virtual time, each sleepUntil moves the clock to that millisecond, so the log's
    // timestamps show that each message was handled when its call was made: the press at 100 gives
    // two lines in span order.
    sleeper->sleepUntil(100);
    link.reportKeys(DeviceLink::KeyChange::Pressed, both);
    sleeper->sleepUntil(200);
    link.reportKeys(DeviceLink::KeyChange::Released, enter);
    sleeper->sleepUntil(300);
    link.requestRefresh();
    sleeper->sleepUntil(400);
    // The answer is yes because the recorder is registered under GroupManagerId.
    const bool sent = link.requestShutdown();
    sleeper->sleepUntil(1000);
    // Holding the kernel's interrupt bracket keeps the recorder from writing while the log is
    // read.
    Kernel::Interrupt interrupt(device.kernel);
    output += std::string("shutdown sent ") + (sent ? "yes" : "no") + "\n";
    for (int i = 0; i < logged->count; ++i) output += std::string(logged->lines[i]) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(lines(outcome.output),
              ElementsAre("shutdown sent yes", "manager 12/0 key 6 @100", "manager 12/0 key 12 @100",
                          "manager 12/1 key 6 @200", "manager 11/13 @300", "manager 11/18 @400"));
}

TEST(UnitDeviceLink, ShutdownEndsTheProgramThroughTheGroupManager) {
  test::ChildOutcome outcome = test::runInChildProcess([](std::string& output) {
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kManagerTable});
    UnitDeviceLink link;
    sleeper->sleepUntil(100);
    output += std::string("exit before ") + (host->exitRequested() ? "yes" : "no") + "\n";
    const bool sent = link.requestShutdown();
    // This gives the real manager virtual time to act on the request and set exitRequested.
    sleeper->sleepUntil(200);
    output += std::string("sent ") + (sent ? "yes" : "no") + ", exit after " +
              (host->exitRequested() ? "yes" : "no") + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(lines(outcome.output), ElementsAre("exit before no", "sent yes, exit after yes"));
}

TEST(UnitDeviceLink, WithoutAGroupManagerTheShutdownIsNotSent) {
  test::ChildOutcome outcome = test::runInChildProcess([](std::string& output) {
    UnitDeviceLink link;
    // Before any device is started, requestShutdown has no target and returns false.
    output += std::string("no device: ") + (link.requestShutdown() ? "sent" : "not sent") + "\n";
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    static constexpr TaskRow kBare[] = {{0, &idleTaskEntry, nullptr, true, 3000, "Idle"}};
    startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kBare});
    sleeper->sleepUntil(100);
    // A device that runs only the idle task registers no group manager, so the request is still
    // not sent.
    output += std::string("no manager: ") + (link.requestShutdown() ? "sent" : "not sent") + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(lines(outcome.output), ElementsAre("no device: not sent", "no manager: not sent"));
}

}  // namespace
}  // namespace r50::desktop

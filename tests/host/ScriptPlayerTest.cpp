// A key script played into a running device in virtual time: each key reaches the key server's
// subscribers at its exact device time, and a screenshot sees what the device made of the keys
// given at the same moment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/KeyScript.h"
#include "host/headless/ScriptPlayer.h"
#include "host/platform/HostPlatform.h"
#include "kernel/IdleTask.h"
#include "kernel/Initialization.h"
#include "kernel/MessageQueue.h"
#include "servers/KeyServer.h"
#include "tests/support/ChildProcess.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// The listener's log, written on its task thread without the host's allocator.
struct Log {
  char lines[64][48] = {};
  int count = 0;
  int keys = 0;
};
Log* heard = nullptr;

void listenerEntry(void*) {
  auto* queue = new MessageQueue;
  keyServer().subscribe(5, queue->id());
  for (;;) {
    SharedHandle<Message> m = queue->receive();
    const auto* key = dynamic_cast<const KeyMessage*>(m.get());
    if (key == nullptr || heard->count >= 64) continue;
    std::snprintf(heard->lines[heard->count++], 48, "%s %s@%u",
                  key->code == KeyServer::kKeyDown ? "down" : "up", host::keyName(key->key),
                  unsigned(Kernel::instance().clock().milliseconds()));
    ++heard->keys;
  }
}

// Takes 30 ms of processor time over each key, as a slow page redraw would.
void slowListenerEntry(void*) {
  auto* queue = new MessageQueue;
  keyServer().subscribe(5, queue->id());
  for (;;) {
    SharedHandle<Message> m = queue->receive();
    Kernel::instance().clock().compute(30);
    ++heard->keys;
  }
}

constexpr TaskRow kSlowTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &keyServerEntry, nullptr, false, 0, "KeyServer"},
    {120, &slowListenerEntry, nullptr, true, 4096, "Listener"},
};

constexpr TaskRow kTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &keyServerEntry, nullptr, false, 0, "KeyServer"},
    {120, &listenerEntry, nullptr, true, 4096, "Listener"},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(ScriptPlayer, KeysArriveAtTheirDeviceTimesAndScreenshotsSeeTheirEffect) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    heard = new Log;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
    auto sleeper = host->clock().createSleeper();
    startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kTable});
    const char* text =
        "wait 100ms\n"
        "tap ENT 50ms\n"
        "screenshot one.png\n"  // at 150 ms, right after the release
        "hold ZIN 300\n"
        "press UP\n"
        "screenshot two.png\n"  // at 450 ms, right after the ZIN release and the UP press
        "release UP\n"
        "wait 1\n"
        "screenshot three.png\n";
    host::KeyScriptResult parsed = host::parseKeyScript(text);
    if (!parsed.script) {
      output = parsed.error;
      return;
    }
    // Shots are recorded, not written: what matters is when they are taken.
    std::vector<std::string>* shots = new std::vector<std::string>;
    host::ScriptPlayer player(*parsed.script, host->clock(), *sleeper,
                              [&](const std::string& file) -> std::string {
                                shots->push_back(file + " saw " + std::to_string(heard->keys) +
                                                 " keys @" +
                                                 std::to_string(host->clock().milliseconds()));
                                return file == "three.png" ? "disk full" : "";
                              });
    const std::uint32_t start = host->clock().milliseconds();
    player.run(start, parsed.script->lengthMs, [] { return false; });
    const std::uint32_t ended = host->clock().milliseconds() - start;
    output += "ended@" + std::to_string(ended) + "\n";
    output += "sent " + std::to_string(player.keysSent()) + "\n";
    for (const std::string& failure : player.failures()) output += "failed " + failure + "\n";
    for (const std::string& shot : *shots) output += shot + "\n";
    Kernel::Interrupt interrupt(Kernel::instance());
    for (int i = 0; i < heard->count; ++i) output += std::string(heard->lines[i]) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(lines(outcome.output),
              ElementsAre("ended@451", "sent 6", "failed disk full",
                          // Taken at the step's own millisecond, once the device has taken in
                          // the keys of that moment.
                          "one.png saw 2 keys @150", "two.png saw 5 keys @450",
                          "three.png saw 6 keys @451",
                          "down ENT@100", "up ENT@150", "down ZIN@150", "up ZIN@450",
                          "down UP@450", "up UP@450"));
}

TEST(ScriptPlayer, InRealTimeAScreenshotWaitsUntilTheDeviceHasWorkedOffTheKeys) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    heard = new Log;
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Real);
    auto sleeper = host->clock().createSleeper();
    startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kSlowTable});
    host::KeyScriptResult parsed = host::parseKeyScript("wait 50\ntap ENT 0\nscreenshot a.png\n");
    std::string* shot = new std::string;
    host::ScriptPlayer player(*parsed.script, host->clock(), *sleeper,
                              [&](const std::string&) -> std::string {
                                *shot = "saw " + std::to_string(heard->keys) + " keys";
                                return "";
                              });
    player.run(host->clock().milliseconds(), parsed.script->lengthMs, [] { return false; });
    output = *shot;
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_EQ(outcome.output, "saw 2 keys");
}

}  // namespace
}  // namespace r50::test

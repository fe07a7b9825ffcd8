// The unit's face on the running unit in virtual time, driven from a host thread as the frontends
// drive it: its keys and requests reach the unit, and its probes read back what they did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/platform/HostPlatform.h"
#include "tests/support/ChildProcess.h"
#include "unit/UnitDevice.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

std::string describe(const char* when, UnitDevice& unit) {
  const UnitDevice::Probe p = unit.probe();
  return std::string(when) + ": overlays " + std::to_string(p.overlays) + ", opened " +
         std::to_string(p.overlaysOpened) + ", key down " + (p.keyDown ? "yes" : "no") + ", page " +
         std::to_string(p.layoutMode) + "/" + std::to_string(p.layoutPage) + ", zoom " +
         std::to_string(p.zoomStep) + "\n";
}

TEST(UnitDevice, KeysAndRequestsReachTheUnitAndTheProbesSeeWhatTheyDid) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual, {}, true);
    auto sleeper = host->clock().createSleeper();
    UnitDevice unit;
    // Before the unit runs, keys go nowhere and requests are not sent.
    unit.press(KeyEnter);
    output += std::string("before the start: shutdown ") +
              (unit.requestShutdown() ? "sent" : "not sent") + ", started " +
              (unit.interfaceStarted() ? "yes" : "no") + "\n";
    UnitDevice::start(host->platform(), StartMode{});
    sleeper->sleepUntil(3000);
    output += std::string("started ") + (unit.interfaceStarted() ? "yes" : "no") + "\n";
    output += describe("at rest", unit);
    unit.press(KeyPages);
    sleeper->sleepUntil(3100);
    output += describe("PAGES down", unit);
    unit.release(KeyPages);
    sleeper->sleepUntil(3500);
    output += describe("PAGES up", unit);
    output += std::string("close all ") + (unit.closeAllWindows() ? "sent" : "not sent") + "\n";
    sleeper->sleepUntil(4000);
    output += describe("closed", unit);
    const std::int32_t zoomIn[] = {KeyZoomIn};
    unit.pressKeys(zoomIn);
    unit.releaseKeys(zoomIn);
    sleeper->sleepUntil(6000);
    output += describe("ZIN", unit);
    // Every chunk holds at least what its object asked for.
    const UnitDevice::HeapFigures heap = unit.heap();
    const bool sane = heap.needed > 0 && heap.needed <= heap.inUse && heap.peak >= heap.inUse &&
                      heap.neededPeak >= heap.needed;
    output += std::string("heap ") + (sane ? "sane" : "odd") + "\n";
    const UnitDevice::DataLinkCounts link = unit.dataLinkCounts();
    output += "data blocks " + std::to_string(link.blocksStarted) + "\n";
    output += std::string("refresh ") + (unit.requestRefresh() ? "sent" : "not sent") + "\n";
    output += std::string("shutdown ") + (unit.requestShutdown() ? "sent" : "not sent") + "\n";
    sleeper->sleepUntil(10000);
    output += std::string("powered off ") + (host->exitRequested() ? "yes" : "no") + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.output;
  EXPECT_THAT(
      lines(outcome.output),
      ElementsAre("before the start: shutdown not sent, started no", "started yes",
                  // A new unit shows the scrolling chart, the first page of mode 3.
                  "at rest: overlays 0, opened 0, key down no, page 3/0, zoom 0",
                  "PAGES down: overlays 0, opened 0, key down yes, page 3/0, zoom 0",
                  // Let go of on a full-screen page, PAGES opens the pages selector.
                  "PAGES up: overlays 1, opened 1, key down no, page 3/0, zoom 0", "close all sent",
                  "closed: overlays 0, opened 1, key down no, page 3/0, zoom 0",
                  "ZIN: overlays 0, opened 1, key down no, page 3/0, zoom 1", "heap sane",
                  "data blocks 0", "refresh sent", "shutdown sent", "powered off yes"));
}

}  // namespace
}  // namespace r50::test

// The sonar on a running device in virtual time: the real Sonar task, its queue, the tick's
// 50 ms duty and the demo source, over more than one loop of the demo picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform/HostPlatform.h"
#include "kernel/Initialization.h"
#include "kernel/MessageQueue.h"
#include "unit/UnitTaskTable.h"
#include "sonar/SonarEngine.h"
#include "tests/sonar/ChartPicture.h"
#include "tests/support/ChildProcess.h"

namespace r50::test {
namespace {

constexpr int kPings = 600;
constexpr std::int16_t kViewWidth = 289;
constexpr std::int16_t kViewHeight = 304;

// What the watching task saw after each processed ping. Static: the task must not use the host's
// allocator, and the child's main thread reads it once the run is over.
struct PingSeen {
  std::int32_t column;
  float profileDepth;
  float reportedDepth;
  std::uint8_t reportedValid;
  std::uint8_t tracking;
  float trackerDepth;
};
struct Run {
  bool fishSymbols = false;
  PingSeen pings[kPings];
  std::atomic<int> count{0};
  // The chart after half the run and at its end: together they show the whole demo picture.
  std::uint8_t halfway[kViewWidth * kViewHeight];
  std::uint8_t picture[kViewWidth * kViewHeight];
  int fishRecorded = 0;
  std::atomic<bool> done{false};
};
Run run;

// A task of the test: applies demo mode (as the setup layer does at start), makes a chart view
// like the full-width chart page's, and watches every PingDone.
void watcherEntry(void*) {
  SonarEngine& engine = sonarEngine();
  auto* queue = new MessageQueue;
  engine.setSimulator(SimulatorRecord{1, -1, 1});
  // The event generator's automatic range would follow the demo bottom, and every change of range
  // drops the ping in flight: this run follows every column at the default range.
  RangeRecord fixedRange;
  fixedRange.autoDepthRange = 0;
  engine.setRange(fixedRange);
  engine.setSonarOptions(SonarOptions{1, 0, static_cast<std::uint8_t>(run.fishSymbols ? 1 : 0), 0});
  SharedHandle<ChartView> view = engine.createView(kViewWidth, kViewHeight, 0, 0, 0, true);
  engine.subscribe(SonarEngine::Notification::PingDone, queue->id(), 1);
  while (run.count.load() < kPings) {
    SharedHandle<Message> message = queue->receive();
    if (message->code != SonarPingDone) continue;
    Mutex::Guard guard(engine.lock());
    const DemoSonarSource& demo = engine.demoSource();
    const BottomTracker& tracker = engine.bottomTracker();
    PingSeen& seen = run.pings[run.count.load()];
    seen.column = demo.columnIndex();
    seen.profileDepth = demo.profileDepth(seen.column);
    const SensorValue reported = engine.readPrimaryDepth();
    seen.reportedDepth = reported.value;
    seen.reportedValid = reported.valid;
    seen.tracking = tracker.isTracking() ? 1 : 0;
    float sum = 0.0f;
    for (float depth : tracker.depthRing()) sum += depth;
    seen.trackerDepth = sum * 0.125f;
    run.count.fetch_add(1);
    if (run.count.load() == kPings / 2) engine.copyView(*view, run.halfway, kViewWidth);
  }
  engine.copyView(*view, run.picture, kViewWidth);
  {
    Mutex::Guard guard(engine.lock());
    run.fishRecorded = engine.fishTracker().fishCount();
  }
  run.done.store(true);
  for (;;) queue->receive();
}

// Where the pictures go: R50_CHART_PNG_DIR, or the working folder.
std::string pngPath(const std::string& name) {
  const char* folder = std::getenv("R50_CHART_PNG_DIR");
  return std::string(folder != nullptr ? folder : ".") + "/" + name + ".png";
}

// Runs the device with the watcher for long enough, writes the chart after 300 and 600 pings as
// <name>-300.png and <name>-600.png, and returns what the watcher saw after each ping.
std::vector<PingSeen> runDevice(bool fishSymbols, const std::string& pngName, int& fish, std::string& failure) {
  ChildOutcome outcome = runInChildProcess(
      [&](std::string& output) {
        run.fishSymbols = fishSymbols;
        static std::vector<TaskRow> rows(kUnitTaskTable.begin(), kUnitTaskTable.end());
        rows.push_back(TaskRow{60, &watcherEntry, nullptr, true, 4096, "Watcher"});
        static TaskTableView table(rows);
        auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual);
        auto sleeper = host->clock().createSleeper();
        startDevice(host->platform(), StartMode{}, {nullptr, nullptr, table});
        // 600 pings take 36 s of device time; the run gets a little more.
        for (std::uint32_t t = 1000; t <= 60000 && !run.done.load(); t += 1000) sleeper->sleepUntil(t);
        if (!run.done.load()) {
          output = "incomplete " + std::to_string(run.count.load());
          return;
        }
        std::string error;
        if (!writeChartPng(run.halfway, kViewWidth, kViewHeight, pngPath(pngName + "-300"), &error) ||
            !writeChartPng(run.picture, kViewWidth, kViewHeight, pngPath(pngName + "-600"), &error)) {
          output = "png " + error;
          return;
        }
        std::ostringstream text;
        text << "fish " << run.fishRecorded << "\n";
        for (const PingSeen& p : run.pings) {
          text << p.column << ' ' << p.profileDepth << ' ' << p.reportedDepth << ' ' << int(p.reportedValid) << ' '
               << int(p.tracking) << ' ' << p.trackerDepth << '\n';
        }
        output = text.str();
      },
      120);
  std::vector<PingSeen> pings;
  if (!outcome.finished || outcome.exitStatus != 0 || outcome.output.rfind("fish ", 0) != 0) {
    failure = "device run failed: " + outcome.output.substr(0, 200);
    return pings;
  }
  std::istringstream text(outcome.output);
  std::string word;
  text >> word >> fish;
  PingSeen p{};
  int valid = 0;
  int tracking = 0;
  while (text >> p.column >> p.profileDepth >> p.reportedDepth >> valid >> tracking >> p.trackerDepth) {
    p.reportedValid = static_cast<std::uint8_t>(valid);
    p.tracking = static_cast<std::uint8_t>(tracking);
    pings.push_back(p);
  }
  return pings;
}


// Structure C of the demo picture hangs over the bottom in these columns; its top is the first
// strong echo in the tracker's window there.
bool underStructureC(std::int32_t column) { return column > 370 && column < 433; }

void expectDepthFollowsTheDemoBottom(const std::vector<PingSeen>& pings) {
  ASSERT_EQ(pings.size(), static_cast<std::size_t>(kPings));
  // Over more than one loop of the 585-column picture.
  EXPECT_EQ(pings.front().column, pings[585].column);
  int tracked = 0;
  for (std::size_t i = 0; i < pings.size(); ++i) {
    const PingSeen& p = pings[i];
    // The digital depth the unit reports is the demo bottom of the column just painted.
    EXPECT_EQ(p.reportedValid, 1) << "ping " << i;
    EXPECT_NEAR(p.reportedDepth, p.profileDepth, 1.0f) << "ping " << i << " column " << p.column;
    if (p.tracking == 0 || i < 7 || underStructureC(p.column)) continue;
    ++tracked;
    // The bottom tracker finds the same bottom in the painted pings. Its digital depth is the
    // mean of the last 8 accepted depths, so it is compared with the mean of the last 8 columns'
    // bottoms, which a rolling bottom leads by about four pings.
    float sum = 0.0f;
    for (std::size_t k = i - 7; k <= i; ++k) sum += pings[k].profileDepth;
    EXPECT_NEAR(p.trackerDepth, sum / 8.0f, 1.0f) << "ping " << i << " column " << p.column;
  }
  EXPECT_GT(tracked, kPings / 2);
}

TEST(SonarDevice, DepthFollowsTheDemoBottomOverAWholeLoop) {
  int fish = 0;
  std::string failure;
  const std::vector<PingSeen> pings = runDevice(false, "sonar-chart", fish, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  expectDepthFollowsTheDemoBottom(pings);
  EXPECT_EQ(fish, 0) << "without Fish Symbols no fish are recorded";
}

TEST(SonarDevice, WithFishSymbolsOnFishAreRecorded) {
  int fish = 0;
  std::string failure;
  const std::vector<PingSeen> pings = runDevice(true, "sonar-chart-fish", fish, failure);
  ASSERT_TRUE(failure.empty()) << failure;
  expectDepthFollowsTheDemoBottom(pings);
  EXPECT_GT(fish, 0);
}

}  // namespace
}  // namespace r50::test

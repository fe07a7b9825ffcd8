// The sonar engine's work for one ping against the 60 ms between two pings of the demo mode:
// the 50 ms duty (noise window, noise and sensitivity update, the request), the demo source
// painting its column and mapping it into the raw ping, and the whole processing of the ping
// (depth column, bottom tracking, history, ColumnData to a subscriber, surface clarity, fish
// detection, colouring, one base chart view 304 rows high, notifications). The engine runs on the
// benchmark's thread with its own queue; no other task competes.
//
// The baseline is one ping cycle of the device: 60 ms of the host's clock, measured in the same
// run. The share printed is the fraction of the processor the sonar takes at the full ping rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/RatioReporter.h"
#include "kernel/MessageQueue.h"
#include "sonar/SonarEngine.h"

namespace {

using namespace r50;

class PingLoop {
 public:
  PingLoop() : engine_(new SonarEngine), queue_(new MessageQueue), subscriber_(new MessageQueue) {
    engine_->start(queue_->id());
    engine_->setSimulator(SimulatorRecord{1, -1, 1});
    engine_->setSonarOptions(SonarOptions{1, 0, 1, 0});
    view_ = engine_->createView(289, 304, 0, 0, 0, true);
    // The event generator's subscriptions.
    engine_->subscribe(SonarEngine::Notification::ColumnData, subscriber_->id(), 1,
                       SonarEngine::kFullColumn);
    engine_->subscribe(SonarEngine::Notification::DepthUpdate, subscriber_->id(), 2);
    engine_->subscribe(SonarEngine::Notification::PingDone, subscriber_->id(), 3);
  }

  // One duty and the ping it brings.
  void ping() {
    engine_->pingTick();
    SharedHandle<Message> message;
    while (queue_->get(message) == ResultOk) engine_->handle(*message);
    // The subscriber takes its notifications, as the event generator would.
    while (subscriber_->get(message) == ResultOk) {
    }
  }

  std::uint32_t processed() const { return engine_->pingsProcessed(); }

 private:
  SonarEngine* engine_;
  MessageQueue* queue_;
  MessageQueue* subscriber_;
  SharedHandle<ChartView> view_;
};

void BM_ProcessPing(benchmark::State& state) {
  static PingLoop* loop = new PingLoop;
  // Past the start, so every iteration processes a ping.
  for (int i = 0; i < 20; ++i) loop->ping();
  const std::uint32_t before = loop->processed();
  for (auto _ : state) loop->ping();
  if (loop->processed() - before != state.iterations())
    state.SkipWithError("a ping was not processed");
}
BENCHMARK(BM_ProcessPing)->UseRealTime()->MinTime(1.0);

void BM_PingCycle(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(60));
}
BENCHMARK(BM_PingCycle)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(argc, argv, "ping processing / ping cycle", "BM_ProcessPing",
                               "BM_PingCycle", 0.02);
}

// The signal chain of one demo ping, against the 60 ms of one ping cycle, in the same run: the
// demo column painted and mapped onto the raw ping, the depth column, bottom tracking, the noise
// and sensitivity update, the filters, fish identification, colouring, and one chart column of
// 304 rows re-sampled from the coloured ping. The task, queues and notifications are not part of
// it (the engine's own benchmark measures the whole ping).
//
// Prints, after the usual table:
//   ratio signal_chain/ping_cycle: <time of one ping / 60 ms> (target 0.02 or less)

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "bench/RatioReporter.h"
#include "foundation/Numeric.h"
#include "sonar/BottomTracker.h"
#include "sonar/ColumnResampler.h"
#include "sonar/DemoSonarSource.h"
#include "sonar/FishTracker.h"
#include "sonar/SignalConditioner.h"
#include "sonar/SonarBuffers.h"

namespace {

using namespace r50;

struct Chain {
  DemoSonarSource source;
  SignalConditioner signal;
  BottomTracker tracker;
  FishTracker fish;
  std::array<std::uint8_t, kRawPingSamples> raw{};
  std::array<std::uint8_t, kDepthBins> bins{};
  std::array<std::uint8_t, kNoiseWindowSamples + 1> noise{};
  std::array<std::uint8_t, 304> view{};
  float rangeBottom = 115.523468f;
  std::uint32_t processed = 0;

  Chain() {
    source.start(true, -1);
    signal.setFishDepths(false);
    signal.applyColumnOptions();
    fish.configure(rangeBottom * 0.00078125f, 0.0f, 0.0f, false);
  }

  void ping() {
    const float perRaw = rangeBottom * 0.00078125f;
    signal.noiseUpdate(noise.data(), tracker, true, true);
    DemoSonarSource::DemoPing demo;
    source.nextPing(demo);
    source.mapToRawPing(0.0f, rangeBottom, raw.data());
    signal.demoSensitivity(tracker);
    resampleColumn(raw.data(), kRawPingSamples, bins.data(), kDepthBins);
    const BottomTracker::Result bottom =
        tracker.track({raw.data(), perRaw, 0.0f, rangeBottom, 0, bins.data(), rangeBottom * 0.0005f,
                       signal.noiseMean(), signal.maxNoiseValue()});
    benchmark::DoNotOptimize(bottom);
    const int surfaceRow = roundNearest(6.8f / perRaw);
    const int bottomRow = roundNearest(demo.depth / perRaw);
    signal.updateHistory(raw.data());
    signal.surfaceClarity(raw.data(), surfaceRow);
    fish.detect(raw.data(), kRawPingSamples, signal.chartLine(), surfaceRow, bottomRow, processed,
                true);
    signal.colourPing(raw.data(), 0, kRawPingSamples, surfaceRow, bottomRow, true, kRawPingSamples,
                      false);
    resampleColumn(raw.data(), kRawPingSamples, view.data(), static_cast<int>(view.size()));
    benchmark::DoNotOptimize(view.data());
    ++processed;
  }
};

void signal_chain(benchmark::State& state) {
  static Chain chain;
  for (auto _ : state) chain.ping();
}
BENCHMARK(signal_chain);

// The time the unit has for one ping: three 20 ms ticks.
void ping_cycle(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(60));
}
BENCHMARK(ping_cycle)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(argc, argv, "signal_chain/ping_cycle", "signal_chain", "ping_cycle",
                               0.02);
}

// The tone synthesiser rendering one full wave buffer (5 s of 8 kHz samples: a 683 Hz note under
// the start-up envelope) against the 5 s of real time that buffer plays for, measured in the same
// run. The share printed is the fraction of the processor the sound takes while it plays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#include "services/SoundRenderer.h"

namespace {

void BM_RenderFiveSecondBuffer(benchmark::State& state) {
  r50::SoundRenderer renderer;
  auto envelope = r50::makeShared<r50::SoundProgram>();
  envelope->addEnvelope(20, 1024, 20, 512, 100);
  renderer.start(envelope);
  std::vector<std::uint8_t> buffer(r50::SoundRenderer::kBufferSamples);
  renderer.renderNext(buffer.data());
  auto note = r50::makeShared<r50::SoundProgram>();
  note->addTone(683, 5000);
  for (auto _ : state) {
    renderer.start(note);
    const std::size_t samples = renderer.renderNext(buffer.data());
    if (samples != buffer.size()) {
      state.SkipWithError("the note did not fill the buffer");
      return;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_RenderFiveSecondBuffer)->UseRealTime()->MinTime(1.0);

void BM_FiveSecondsOfPlay(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::seconds(5));
}
BENCHMARK(BM_FiveSecondsOfPlay)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(argc, argv, "rendering a buffer / its playing time",
                               "BM_RenderFiveSecondBuffer", "BM_FiveSecondsOfPlay", 0.005);
}

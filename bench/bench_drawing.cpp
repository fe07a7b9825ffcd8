// Drawing on a 320 x 320 Surface against the plain memory operations that move the same bytes,
// in the same run.
//
// Prints, after the usual table:
//   ratio hLine_fill/memset: <full-screen fill by hLine / memset of 51200 bytes> (target 2.0 or less)
//   ratio copyView_odd/memcpy: <320 x 320 copyView at an odd nibble offset / memcpy of 51200
//   bytes> (target 8.0 or less)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "graphics/Surface.h"

namespace {

constexpr int kSide = 320;
constexpr std::size_t kFrameBytes = kSide * kSide / 2;

r50::Surface& screen() {
  static r50::SharedHandle<r50::Surface> surface = r50::Surface::make(kSide, kSide);
  return *surface;
}

r50::Surface& source() {
  // One pixel wider, so a view starting at x 1 covers 320 pixels at an odd nibble offset.
  static r50::SharedHandle<r50::Surface> surface = [] {
    auto s = r50::Surface::make(kSide + 1, kSide);
    for (std::size_t i = 0; i < s->pixels().byteCount(); ++i) {
      s->pixels().bytes()[i] = static_cast<std::uint8_t>(i * 37);
    }
    return s;
  }();
  return *surface;
}

void BM_HLineFill(benchmark::State& state) {
  r50::Surface& s = screen();
  std::uint8_t pen = 0;
  for (auto _ : state) {
    s.setColour(r50::SlotPen, pen++ & 0x0F);
    for (int y = 0; y < kSide; ++y) s.hLine(0, y, kSide - 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_HLineFill);

void BM_MemsetScreen(benchmark::State& state) {
  std::vector<std::uint8_t> frame(kFrameBytes);
  std::uint8_t value = 0;
  for (auto _ : state) {
    std::memset(frame.data(), value++ & 0xFF, frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_MemsetScreen);

void BM_CopyViewOddOffset(benchmark::State& state) {
  r50::Surface& s = screen();
  r50::Surface& from = source();
  for (auto _ : state) {
    s.copyView(0, 0, kSide, kSide, from, 1, 0, false);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_CopyViewOddOffset);

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<std::uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_MemcpyScreen);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  r50::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("hLine_fill/memset", "BM_HLineFill", "BM_MemsetScreen", 2.0);
  reporter.printRatio("copyView_odd/memcpy", "BM_CopyViewOddOffset", "BM_MemcpyScreen", 8.0);
  return 0;
}

#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "host/platform/Futex.h"
#include "host/platform/HostPlatform.h"
#include "kernel/Kernel.h"

namespace r50::bench {

// A kernel in real time for a benchmark, with two host words through which the benchmark's own
// thread asks a task for units of work and waits until they are done. The task watches the words
// without any kernel call, as a device task would poll a hardware register.
class BenchDevice {
 public:
  BenchDevice() {
    kernelLock().enable();
    kernel_ = new Kernel(host_.platform());
  }

  Kernel& kernel() { return *kernel_; }

  // On the benchmark's thread: `n` more units, returning once they are done.
  void run(std::uint32_t n) {
    const std::uint32_t target = completed_.load() + n;
    requested_.fetch_add(n);
    platform::futexWakeAll(requested_);
    for (std::uint32_t seen; (seen = completed_.load()) != target;) {
      platform::futexWait(completed_, seen);
    }
  }

  // On the working task: waits until more than `done` units were asked for; returns the total.
  std::uint32_t awaitRequested(std::uint32_t done) {
    std::uint32_t wanted;
    while ((wanted = requested_.load()) == done) platform::futexWait(requested_, wanted);
    return wanted;
  }

  void reportCompleted(std::uint32_t done) {
    completed_.store(done);
    platform::futexWakeAll(completed_);
  }

 private:
  platform::HostPlatform host_{platform::HostPlatform::Time::Real};
  Kernel* kernel_;
  std::atomic<std::uint32_t> requested_{0};
  std::atomic<std::uint32_t> completed_{0};
};

// A benchmark of `roundTrips` round trips per iteration on a device scenario made once for the
// process: its kernel and task threads live until the process ends.
template <class Scenario, int roundTrips>
void deviceRoundTrips(benchmark::State& state) {
  static Scenario* scenario = new Scenario;
  for (auto _ : state) scenario->roundTrips(roundTrips);
  state.SetItemsProcessed(state.iterations() * roundTrips);
}

}  // namespace r50::bench

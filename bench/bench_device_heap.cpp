// The firmware's new/delete on the device heap against the host's allocator, on the same
// workloads in the same run. The kernel lock is enabled, as on a running device, so its cost is
// part of every device-heap operation.
//
// Prints, after the usual table, one line per workload:
//   ratio device_heap/host_allocator (<workload>): <device time / host time> (target 1.5 or less)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DeviceHeap.h"
#include "kernel/KernelLock.h"

namespace {

constexpr std::size_t kSlots = 1024;
constexpr std::size_t kSteps = std::size_t{1} << 16;  // precomputed steps, replayed in a loop
constexpr double kTargetRatio = 1.5;

// Object sizes 16..512 and the slot each step replaces, drawn once so that the random number
// generator is not part of the measurement.
struct Workload {
  std::vector<std::uint16_t> initialSize;
  std::vector<std::uint16_t> slot;
  std::vector<std::uint16_t> size;
};

const Workload& workload() {
  static const Workload w = [] {
    Workload made;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> size(16, 512);
    std::uniform_int_distribution<int> slot(0, kSlots - 1);
    for (std::size_t i = 0; i < kSlots; ++i) {
      made.initialSize.push_back(static_cast<std::uint16_t>(size(rng)));
    }
    for (std::size_t i = 0; i < kSteps; ++i) {
      made.slot.push_back(static_cast<std::uint16_t>(slot(rng)));
      made.size.push_back(static_cast<std::uint16_t>(size(rng)));
    }
    return made;
  }();
  return w;
}

struct DeviceHeapAllocator {
  static void* allocate(std::size_t n) { return r50::deviceHeap().newObject(n); }
  static void release(void* p) { r50::deviceHeap().deleteObject(p); }
};

struct HostAllocator {
  static void* allocate(std::size_t n) { return ::operator new(n); }
  static void release(void* p) { ::operator delete(p); }
};

// What a constructor does to a fresh object: write its first bytes.
void touch(void* p, std::size_t k) {
  std::memset(p, static_cast<int>(k), 16);
  benchmark::DoNotOptimize(p);
}

// 1024 live objects; each step deletes a random one and creates an object of a random size in
// its place, so blocks of all sizes are freed and merged in a fragmented heap.
template <class Allocator>
void mixed(benchmark::State& state) {
  const Workload& w = workload();
  std::vector<void*> live(kSlots);
  for (std::size_t i = 0; i < kSlots; ++i) {
    live[i] = Allocator::allocate(w.initialSize[i]);
    touch(live[i], i);
  }
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t slot = w.slot[k];
    Allocator::release(live[slot]);
    void* p = Allocator::allocate(w.size[k]);
    touch(p, k);
    live[slot] = p;
    k = (k + 1) & (kSteps - 1);
  }
  for (void* p : live) Allocator::release(p);
  state.SetItemsProcessed(state.iterations());
}

// A short-lived object: create and delete at once.
template <class Allocator>
void pairs(benchmark::State& state) {
  const Workload& w = workload();
  std::size_t k = 0;
  for (auto _ : state) {
    void* p = Allocator::allocate(w.size[k]);
    touch(p, k);
    Allocator::release(p);
    k = (k + 1) & (kSteps - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// The kernel lock alone, uncontended: the device heap takes it once per new and once per delete.
void kernelLockAlone(benchmark::State& state) {
  r50::KernelLock& lock = r50::kernelLock();
  for (auto _ : state) {
    lock.enter();
    lock.leave();
  }
  state.SetItemsProcessed(state.iterations());
}

// Keeps the time per step of every run, besides printing the usual table.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) {
        continue;
      }
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto [it, fresh] = secondsPerStep.emplace(run.run_name.function_name, seconds);
      if (!fresh && seconds < it->second) it->second = seconds;  // best of the repetitions
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, double> secondsPerStep;
};

}  // namespace

int main(int argc, char** argv) {
  // The device runs with its kernel lock enabled; so does the measurement.
  r50::kernelLock().enable();
  // The emulator is a process of many threads, and the host allocator takes its locks only once
  // a second thread exists: measure it under the conditions the firmware would meet it in.
  std::thread secondThread([] {});
  secondThread.join();
  workload();

  struct Pair {
    const char* label;
    const char* device;
    const char* host;
  };
  const Pair pairsMeasured[] = {
      {"mixed 16..512", "device_heap/mixed", "host_allocator/mixed"},
      {"new-delete pairs 16..512", "device_heap/pairs", "host_allocator/pairs"},
  };
  benchmark::RegisterBenchmark("device_heap/mixed", mixed<DeviceHeapAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("host_allocator/mixed", mixed<HostAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("device_heap/pairs", pairs<DeviceHeapAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("host_allocator/pairs", pairs<HostAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("kernel_lock/enter_leave", kernelLockAlone)->Repetitions(3);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const Pair& pair : pairsMeasured) {
    const auto device = reporter.secondsPerStep.find(pair.device);
    const auto host = reporter.secondsPerStep.find(pair.host);
    if (device == reporter.secondsPerStep.end() || host == reporter.secondsPerStep.end()) continue;
    std::printf("ratio device_heap/host_allocator (%s): %.2f (target %.1f or less)\n", pair.label,
                device->second / host->second, kTargetRatio);
  }
  const auto lock = reporter.secondsPerStep.find("kernel_lock/enter_leave");
  if (lock != reporter.secondsPerStep.end()) {
    std::printf("kernel lock enter+leave: %.1f ns (taken once per new and once per delete)\n",
                lock->second * 1e9);
  }
  std::printf("device heap: %d bytes in use at the end, peak %d, arena grown to %zu bytes\n",
              r50::deviceHeap().bytesInUse(), r50::deviceHeap().peakBytesInUse(),
              r50::deviceHeap().arenaBytesUsed());
  return 0;
}

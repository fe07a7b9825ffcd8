// The firmware's new/delete on the device heap against the host's allocator, on the same
// workloads in the same run. The kernel lock is enabled, as on a running device, so its cost is
// part of every device-heap operation.
//
// Each workload runs twice: first on the benchmark's own thread, a host thread that takes the
// kernel lock's spin lock, before any kernel exists; then on a task of a running kernel, where the
// firmware allocates, inside the critical section of the task holding the processor.
//
// Prints, after the usual table, one line per workload and thread:
//   ratio device_heap/host_allocator (<workload>): <device time / host time> (target 1.5 or less)
// Times are processor times of the thread doing the work (best of three repetitions), so that
// other work on the machine skews them less.

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDevice.h"
#include "foundation/DeviceHeap.h"
#include "kernel/KernelLock.h"
#include "kernel/Task.h"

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
//
// A short-lived object: create and delete at once.
//
// Both are replayed in batches of steps, so that a task can run them between two requests.
template <class Allocator>
class Replay {
 public:
  void mixedSteps(std::size_t steps) {
    const Workload& w = workload();
    if (live_.empty()) {
      live_.resize(kSlots);
      for (std::size_t i = 0; i < kSlots; ++i) {
        live_[i] = Allocator::allocate(w.initialSize[i]);
        touch(live_[i], i);
      }
    }
    for (std::size_t n = 0; n < steps; ++n) {
      const std::size_t slot = w.slot[k_];
      Allocator::release(live_[slot]);
      void* p = Allocator::allocate(w.size[k_]);
      touch(p, k_);
      live_[slot] = p;
      k_ = (k_ + 1) & (kSteps - 1);
    }
  }

  void pairSteps(std::size_t steps) {
    const Workload& w = workload();
    for (std::size_t n = 0; n < steps; ++n) {
      void* p = Allocator::allocate(w.size[k_]);
      touch(p, k_);
      Allocator::release(p);
      k_ = (k_ + 1) & (kSteps - 1);
    }
  }

  void clear() {
    for (void* p : live_) Allocator::release(p);
    live_.clear();
  }

 private:
  std::vector<void*> live_;
  std::size_t k_ = 0;
};

template <class Allocator>
void mixed(benchmark::State& state) {
  Replay<Allocator> replay;
  for (auto _ : state) replay.mixedSteps(1);
  replay.clear();
  state.SetItemsProcessed(state.iterations());
}

template <class Allocator>
void pairs(benchmark::State& state) {
  Replay<Allocator> replay;
  for (auto _ : state) replay.pairSteps(1);
  state.SetItemsProcessed(state.iterations());
}

// The calling thread's processor time: on a machine shared with other work it counts what the
// thread did, not how long it waited for a processor.
double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A task of a running kernel that runs batches of steps when asked and times them itself, in its
// own processor time, so the hand-over between the benchmark's thread and the task is not part of
// the measurement.
class HeapTask {
 public:
  static constexpr std::size_t kBatch = 1 << 15;

  using Batch = void (*)(std::size_t steps);

  static HeapTask& instance() {
    static HeapTask* task = new HeapTask;
    return *task;
  }

  // Runs one batch on the task; returns its time in seconds.
  double run(Batch batch) {
    batch_.store(batch);
    device_.run(1);
    return seconds_.load();
  }

 private:
  HeapTask() {
    task_ = new r50::Task(100, &HeapTask::entry, 4096, "HeapBench", this);
    device_.kernel().startFirstTask(*task_);
  }

  static void entry(void* self) { static_cast<HeapTask*>(self)->loop(); }

  void loop() {
    for (std::uint32_t done = 0;;) {
      const std::uint32_t wanted = device_.awaitRequested(done);
      const double start = threadSeconds();
      batch_.load()(kBatch);
      seconds_.store(threadSeconds() - start);
      done = wanted;
      device_.reportCompleted(done);
    }
  }

  r50::bench::BenchDevice device_;
  r50::Task* task_;
  std::atomic<Batch> batch_{nullptr};
  std::atomic<double> seconds_{0};
};

template <class Allocator>
Replay<Allocator>& taskReplay() {
  static Replay<Allocator> replay;
  return replay;
}

void lockOnTask(benchmark::State& state) {
  HeapTask& task = HeapTask::instance();
  const HeapTask::Batch batch = [](std::size_t steps) {
    r50::KernelLock& lock = r50::kernelLock();
    for (std::size_t n = 0; n < steps; ++n) {
      lock.enter();
      benchmark::ClobberMemory();
      lock.leave();
    }
  };
  for (auto _ : state) state.SetIterationTime(task.run(batch));
  state.counters["steps"] = static_cast<double>(HeapTask::kBatch);
}

template <class Allocator, bool kMixed>
void onTask(benchmark::State& state) {
  HeapTask& task = HeapTask::instance();
  const HeapTask::Batch batch = [](std::size_t steps) {
    if constexpr (kMixed) {
      taskReplay<Allocator>().mixedSteps(steps);
    } else {
      taskReplay<Allocator>().pairSteps(steps);
    }
  };
  for (auto _ : state) state.SetIterationTime(task.run(batch));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(HeapTask::kBatch));
  // Steps per iteration, for the ratio (a plain counter: not divided by time or iterations).
  state.counters["steps"] = static_cast<double>(HeapTask::kBatch);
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
      const double steps = static_cast<double>(run.iterations) *
                           (run.counters.count("steps") ? run.counters.at("steps").value : 1.0);
      // Batches on a task report their processor time as their time; the benchmark's own thread
      // reports its processor time beside the real time.
      const bool onTask = run.counters.count("steps") != 0;
      const double seconds =
          (onTask ? run.real_accumulated_time : run.cpu_accumulated_time) / steps;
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
      {"mixed 16..512, on a task", "device_heap_on_task/mixed", "host_allocator_on_task/mixed"},
      {"new-delete pairs 16..512, on a task", "device_heap_on_task/pairs",
       "host_allocator_on_task/pairs"},
  };
  benchmark::RegisterBenchmark("device_heap/mixed", mixed<DeviceHeapAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("host_allocator/mixed", mixed<HostAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("device_heap/pairs", pairs<DeviceHeapAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("host_allocator/pairs", pairs<HostAllocator>)->Repetitions(3);
  benchmark::RegisterBenchmark("kernel_lock/enter_leave", kernelLockAlone)->Repetitions(3);
  // From here on a kernel runs (made by the first of these): the lock is bound to its tasks.
  benchmark::RegisterBenchmark("device_heap_on_task/mixed", onTask<DeviceHeapAllocator, true>)
      ->UseManualTime()
      ->Repetitions(3);
  benchmark::RegisterBenchmark("host_allocator_on_task/mixed", onTask<HostAllocator, true>)
      ->UseManualTime()
      ->Repetitions(3);
  benchmark::RegisterBenchmark("device_heap_on_task/pairs", onTask<DeviceHeapAllocator, false>)
      ->UseManualTime()
      ->Repetitions(3);
  benchmark::RegisterBenchmark("host_allocator_on_task/pairs", onTask<HostAllocator, false>)
      ->UseManualTime()
      ->Repetitions(3);
  benchmark::RegisterBenchmark("kernel_lock_on_task/enter_leave", lockOnTask)
      ->UseManualTime()
      ->Repetitions(3);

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
  const auto taskLock = reporter.secondsPerStep.find("kernel_lock_on_task/enter_leave");
  if (taskLock != reporter.secondsPerStep.end()) {
    std::printf("kernel lock enter+leave on the running task: %.1f ns\n", taskLock->second * 1e9);
  }
  std::printf("device heap: %d bytes in use at the end, peak %d, arena grown to %zu bytes\n",
              r50::deviceHeap().bytesInUse(), r50::deviceHeap().peakBytesInUse(),
              r50::deviceHeap().arenaBytesUsed());
  return 0;
}

// The firmware's new/delete on the device heap against the host's allocator, on the same
// workloads in the same run. The kernel lock is enabled, as on a running device, so its cost is
// part of every device-heap operation.
//
// Each workload runs twice: first on the benchmark's own thread, a host thread that takes the
// kernel lock's spin lock, before any kernel exists; then on a task of a running kernel, where the
// firmware allocates, inside the critical section of the task holding the processor.
//
// Usage: bench_device_heap [WORKLOAD], where WORKLOAD picks the workloads whose label contains
// it; all of them by default.
//
// Prints a table of times per step, then one line per workload and thread:
//   ratio device_heap/host_allocator (<workload>): <device time / host time> (target 1.5 or less)
// Times are processor times of the thread doing the work, so that other work on the machine skews
// them less; batches of the two allocators alternate and the best batch of each counts.

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <random>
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

 private:
  std::vector<void*> live_;
  std::size_t k_ = 0;
};

// The calling thread's processor time: on a machine shared with other work it counts what the
// thread did, not how long it waited for a processor.
double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Steps per batch, and batches of each kind per measurement. Device and host batches alternate,
// so that both meet the machine in the same state (its clock speed, the other work on it), and
// the best batch of each kind counts.
constexpr std::size_t kBatch = std::size_t{1} << 14;
constexpr int kRounds = 150;

using Batch = void (*)(std::size_t steps);

// A task of a running kernel that runs a batch when asked and times it itself, in its own
// processor time, so the hand-over between the benchmark's thread and the task is not part of
// the measurement.
class HeapTask {
 public:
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

// Runs a batch on the benchmark's own thread; returns its time in seconds.
double runHere(Batch batch) {
  const double start = threadSeconds();
  batch(kBatch);
  return threadSeconds() - start;
}

// One replay per allocator, workload and thread, kept across batches: the mixed workload's live
// objects stay live from one batch to the next.
template <class Allocator, bool kMixed, bool kOnTask>
void replayBatch(std::size_t steps) {
  static Replay<Allocator> replay;
  if constexpr (kMixed) {
    replay.mixedSteps(steps);
  } else {
    replay.pairSteps(steps);
  }
}

struct Comparison {
  const char* label;
  Batch device;
  Batch host;
  bool onTask;
};

template <bool kMixed, bool kOnTask>
Comparison comparison(const char* label) {
  return {label, &replayBatch<DeviceHeapAllocator, kMixed, kOnTask>,
          &replayBatch<HostAllocator, kMixed, kOnTask>, kOnTask};
}

// The best time per step of each kind, in nanoseconds.
struct Best {
  double device = 1e30;
  double host = 1e30;
};

Best measure(const Comparison& c) {
  const auto run = [&](Batch batch) {
    return (c.onTask ? HeapTask::instance().run(batch) : runHere(batch)) * 1e9 /
           static_cast<double>(kBatch);
  };
  // A first batch of each fills the caches and, for the mixed workload, the live objects.
  run(c.device);
  run(c.host);
  Best best;
  for (int round = 0; round < kRounds; ++round) {
    best.device = std::min(best.device, run(c.device));
    best.host = std::min(best.host, run(c.host));
  }
  return best;
}

// The kernel lock alone, uncontended: the device heap takes it once per new and once per delete.
void lockSteps(std::size_t steps) {
  r50::KernelLock& lock = r50::kernelLock();
  for (std::size_t n = 0; n < steps; ++n) {
    lock.enter();
    benchmark::ClobberMemory();
    lock.leave();
  }
}

double bestLockNs(bool onTask) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const double seconds = onTask ? HeapTask::instance().run(&lockSteps) : runHere(&lockSteps);
    best = std::min(best, seconds * 1e9 / static_cast<double>(kBatch));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // An argument picks the workloads whose label contains it (for a profiler, say).
  const char* only = argc > 1 ? argv[1] : "";
  // The device runs with its kernel lock enabled; so does the measurement.
  r50::kernelLock().enable();
  // The emulator is a process of many threads, and the host allocator takes its locks only once
  // a second thread exists: measure it under the conditions the firmware would meet it in.
  std::thread secondThread([] {});
  secondThread.join();
  workload();

  // The benchmark's own thread first, before any kernel exists; then a task of a running kernel
  // (the first batch on it makes the kernel), where the lock is bound to the tasks.
  const double hostLock = bestLockNs(false);
  const Comparison comparisons[] = {
      comparison<true, false>("mixed 16..512"),
      comparison<false, false>("new-delete pairs 16..512"),
      comparison<true, true>("mixed 16..512, on a task"),
      comparison<false, true>("new-delete pairs 16..512, on a task"),
  };
  std::printf("%-40s %14s %14s\n", "workload (best batch, per step)", "device heap", "host");
  Best results[std::size(comparisons)];
  for (std::size_t i = 0; i < std::size(comparisons); ++i) {
    if (std::strstr(comparisons[i].label, only) == nullptr) continue;
    results[i] = measure(comparisons[i]);
    std::printf("%-40s %11.2f ns %11.2f ns\n", comparisons[i].label, results[i].device,
                results[i].host);
  }
  const double taskLock = bestLockNs(true);
  for (std::size_t i = 0; i < std::size(comparisons); ++i) {
    if (std::strstr(comparisons[i].label, only) == nullptr) continue;
    std::printf("ratio device_heap/host_allocator (%s): %.2f (target %.1f or less)\n",
                comparisons[i].label, results[i].device / results[i].host, kTargetRatio);
  }
  std::printf("kernel lock enter+leave on the benchmark's thread: %.1f ns (once per new and once "
              "per delete)\n",
              hostLock);
  std::printf("kernel lock enter+leave on the running task: %.1f ns\n", taskLock);
  std::printf("device heap: %d bytes in use at the end, peak %d, arena grown to %zu bytes\n",
              r50::deviceHeap().bytesInUse(), r50::deviceHeap().peakBytesInUse(),
              r50::deviceHeap().arenaBytesUsed());
  std::fflush(nullptr);
  // The kernel's threads live as long as the process.
  std::_Exit(0);
}

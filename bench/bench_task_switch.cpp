// A block/wake round trip between two device tasks, against the same round trip between two
// plain host threads with a mutex and a condition variable, measured in the same run.
//
// Ping (priority 100) wakes Pong (110), which outranks it and runs at once; Pong blocks again and
// the processor returns to Ping. That is two task switches per round trip, each a direct hand-over
// from one host thread to the next.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "host/platform/Futex.h"
#include "host/platform/PosixThreads.h"
#include "host/platform/RealClock.h"
#include "kernel/Kernel.h"

namespace {

using namespace r50;

constexpr int kRoundTripsPerIteration = 1000;

class NoShell final : public platform::Shell {
 public:
  void requestExit() override {}
};

// The device side: a kernel with Ping and Pong, driven from the benchmark's thread through two
// host words (requests in, completions out), which Ping watches without any kernel call.
class TaskPingPong {
 public:
  TaskPingPong() {
    platform_ = new platform::Platform{threads_, clock_, shell_};
    kernelLock().enable();
    kernel_ = new Kernel(*platform_);
    ping_ = new Task(100, &TaskPingPong::pingEntry, 4096, "Ping", this);
    pong_ = new Task(110, &TaskPingPong::pongEntry, 4096, "Pong", this);
    kernel_->startFirstTask(*ping_);
  }

  // Runs `n` round trips on the device and returns once they are done.
  void roundTrips(std::uint32_t n) {
    const std::uint32_t target = completed_.load() + n;
    requested_.fetch_add(n);
    platform::futexWakeAll(requested_);
    for (std::uint32_t seen; (seen = completed_.load()) != target;) platform::futexWait(completed_, seen);
  }

 private:
  static void pingEntry(void* self) { static_cast<TaskPingPong*>(self)->ping(); }
  static void pongEntry(void* self) { static_cast<TaskPingPong*>(self)->pong(); }

  void ping() {
    kernel_->startTask(*pong_);  // runs at once and blocks
    std::uint32_t done = 0;
    for (;;) {
      std::uint32_t wanted;
      while ((wanted = requested_.load()) == done) platform::futexWait(requested_, wanted);
      while (done != wanted) {
        kernel_->lock().enter();
        kernel_->wakeTask(*pong_);
        ++done;
      }
      completed_.store(done);
      platform::futexWakeAll(completed_);
    }
  }

  void pong() {
    for (;;) {
      kernel_->lock().enter();
      kernel_->blockCurrentTask(WaitReason::Queue);
    }
  }

  platform::PosixThreads threads_;
  platform::RealClock clock_;
  NoShell shell_;
  platform::Platform* platform_;
  Kernel* kernel_;
  Task* ping_;
  Task* pong_;
  std::atomic<std::uint32_t> requested_{0};
  std::atomic<std::uint32_t> completed_{0};
};

// The baseline: two host threads passing a turn back and forth under a mutex and a condition
// variable.
class ThreadPingPong {
 public:
  ThreadPingPong() : partner_([this] { partner(); }) {}
  ~ThreadPingPong() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
      partnersTurn_ = true;
    }
    changed_.notify_all();
    partner_.join();
  }

  void roundTrips(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (int i = 0; i < n; ++i) {
      partnersTurn_ = true;
      changed_.notify_one();
      changed_.wait(lock, [this] { return !partnersTurn_; });
    }
  }

 private:
  void partner() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return partnersTurn_; });
      if (stop_) return;
      partnersTurn_ = false;
      changed_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool partnersTurn_ = false;
  bool stop_ = false;
  std::thread partner_;
};

TaskPingPong& device() {
  // The device's kernel lives as long as the process.
  static TaskPingPong* pingPong = new TaskPingPong;
  return *pingPong;
}

void BM_TaskBlockWakeRoundTrip(benchmark::State& state) {
  TaskPingPong& pingPong = device();
  for (auto _ : state) pingPong.roundTrips(kRoundTripsPerIteration);
  state.SetItemsProcessed(state.iterations() * kRoundTripsPerIteration);
}
BENCHMARK(BM_TaskBlockWakeRoundTrip)->UseRealTime()->MinTime(1.0);

void BM_MutexConditionVariableRoundTrip(benchmark::State& state) {
  ThreadPingPong pingPong;
  for (auto _ : state) pingPong.roundTrips(kRoundTripsPerIteration);
  state.SetItemsProcessed(state.iterations() * kRoundTripsPerIteration);
}
BENCHMARK(BM_MutexConditionVariableRoundTrip)->UseRealTime()->MinTime(1.0);

// Keeps every run's real time per iteration, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto task = reporter.times.find("BM_TaskBlockWakeRoundTrip/min_time:1.000/real_time");
  const auto host = reporter.times.find("BM_MutexConditionVariableRoundTrip/min_time:1.000/real_time");
  if (task != reporter.times.end() && host != reporter.times.end() && host->second > 0) {
    std::printf("ratio task block/wake round trip / mutex+condvar round trip: %.2f (target 2.0 or less)\n",
                task->second / host->second);
  }
  std::fflush(nullptr);
  // The device's task threads are never stopped; end the process without tearing them down.
  std::_Exit(0);
}

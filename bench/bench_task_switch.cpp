// A block/wake round trip between two device tasks, against the same round trip between two
// plain host threads with a mutex and a condition variable, measured in the same run.
//
// Ping (priority 100) wakes Pong (110), which outranks it and runs at once; Pong blocks again and
// the processor returns to Ping. That is two task switches per round trip, each a direct hand-over
// from one host thread to the next.
#include <benchmark/benchmark.h>

#include "bench/BenchDevice.h"
#include "bench/RatioReporter.h"
#include "bench/ThreadPingPong.h"

namespace {

using namespace r50;

constexpr int kRoundTripsPerIteration = 1000;

class TaskPingPong {
 public:
  TaskPingPong() {
    ping_ = new Task(100, &TaskPingPong::pingEntry, 4096, "Ping", this);
    pong_ = new Task(110, &TaskPingPong::pongEntry, 4096, "Pong", this);
    device_.kernel().startFirstTask(*ping_);
  }

  void roundTrips(std::uint32_t n) { device_.run(n); }

 private:
  static void pingEntry(void* self) { static_cast<TaskPingPong*>(self)->ping(); }
  static void pongEntry(void* self) { static_cast<TaskPingPong*>(self)->pong(); }

  void ping() {
    Kernel& kernel = device_.kernel();
    kernel.startTask(*pong_);  // runs at once and blocks
    for (std::uint32_t done = 0;;) {
      const std::uint32_t wanted = device_.awaitRequested(done);
      while (done != wanted) {
        kernel.lock().enter();
        kernel.wakeTask(*pong_);
        ++done;
      }
      device_.reportCompleted(done);
    }
  }

  void pong() {
    Kernel& kernel = device_.kernel();
    for (;;) {
      kernel.lock().enter();
      kernel.blockCurrentTask(WaitReason::Queue);
    }
  }

  bench::BenchDevice device_;
  Task* ping_;
  Task* pong_;
};

BENCHMARK(bench::deviceRoundTrips<TaskPingPong, kRoundTripsPerIteration>)
    ->Name("BM_TaskBlockWakeRoundTrip")
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK(bench::mutexConditionVariableRoundTrips<kRoundTripsPerIteration>)
    ->Name("BM_MutexConditionVariableRoundTrip")
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(argc, argv, "task block/wake round trip / mutex+condvar round trip",
                               "BM_TaskBlockWakeRoundTrip", "BM_MutexConditionVariableRoundTrip",
                               2.0);
}

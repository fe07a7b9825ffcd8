// How long an interrupt bracket takes to enter while a task syncs the flash file, against the
// same bracket while the task only sleeps, measured in the same run.
//
// The fake flash's flush sleeps 4 ms with the park signal blocked, as a disk sync sleeps in the
// host's kernel where no signal reaches it. A task that stayed in device code during the flush
// would hold up every bracket until the disk is done; a task in a blocking host call holds up
// none.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bench/BenchDevice.h"
#include "bench/RatioReporter.h"
#include "host/platform/PosixThreads.h"
#include "kernel/IdleTask.h"
#include "platform/FlashFile.h"
#include "storage/FlashMemory.h"

namespace {

using namespace r50;

class SlowFlashFile final : public platform::FlashFile {
 public:
  bool open() override { return true; }
  std::size_t read(std::uint32_t, std::uint8_t*, std::size_t) override { return 0; }
  bool write(std::uint32_t, const std::uint8_t*, std::size_t) override { return true; }
  bool flush() override {
    sigset_t park, previous;
    sigemptyset(&park);
    sigaddset(&park, platform::PosixTaskThread::parkSignal());
    pthread_sigmask(SIG_BLOCK, &park, &previous);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
  }
};

// A task that flushes the flash over and over while `flushing` is set, sleeping on the host for a
// millisecond after each flush, as a task waiting for hardware would; otherwise it only sleeps.
class FlushingDevice {
 public:
  FlushingDevice() {
    saver_ = new Task(160, &FlushingDevice::saverEntry, 4096, "Saver", this);
    device_.kernel().startFirstTask(*saver_);
  }

  void setFlushing(bool on) { flushing_.store(on); }

  // One bracket, entered after a pause that lets the task go on; returns the entry time.
  double bracketEntrySeconds() {
    std::this_thread::sleep_for(std::chrono::microseconds(1500));
    Kernel& kernel = device_.kernel();
    const auto start = std::chrono::steady_clock::now();
    kernel.enterInterrupt();
    const auto entered = std::chrono::steady_clock::now();
    kernel.leaveInterrupt();
    return std::chrono::duration<double>(entered - start).count();
  }

 private:
  static void saverEntry(void* self) { static_cast<FlushingDevice*>(self)->save(); }

  void save() {
    device_.kernel().startTask(*new Task(0, &idleTaskEntry, 3000, "Idle"));
    FlashMemory flash;
    flash.open(&file_);
    for (;;) {
      // A save flushes a few times in a row; between flushes the task prepares the next block.
      if (flushing_.load()) flash.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  bench::BenchDevice device_;
  SlowFlashFile file_;
  Task* saver_;
  std::atomic<bool> flushing_{false};
};

FlushingDevice& device() {
  static FlushingDevice* d = new FlushingDevice;
  return *d;
}

void bracketEntry(benchmark::State& state, bool flushing) {
  device().setFlushing(flushing);
  for (auto _ : state) state.SetIterationTime(device().bracketEntrySeconds());
}

BENCHMARK_CAPTURE(bracketEntry, sleeping, false)
    ->Name("BM_BracketEntryTaskSleeping")
    ->UseManualTime()
    ->Iterations(400);
BENCHMARK_CAPTURE(bracketEntry, flushing, true)
    ->Name("BM_BracketEntryTaskFlushing")
    ->UseManualTime()
    ->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(argc, argv, "bracket entry with a task flushing / task sleeping",
                               "BM_BracketEntryTaskFlushing", "BM_BracketEntryTaskSleeping", 2.0);
}

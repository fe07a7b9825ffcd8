#pragma once

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace r50::bench {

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

// The baseline benchmark: `roundTrips` round trips per iteration.
template <int roundTrips>
void mutexConditionVariableRoundTrips(benchmark::State& state) {
  ThreadPingPong pingPong;
  for (auto _ : state) pingPong.roundTrips(roundTrips);
  state.SetItemsProcessed(state.iterations() * roundTrips);
}

}  // namespace r50::bench

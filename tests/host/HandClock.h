#pragma once

// A device clock the test moves by hand (`now += 50`), for code that reads the device time but
// never waits on it.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Clock.h"

namespace r50::test {

class HandClock final : public platform::Clock {
 public:
  explicit HandClock(bool isVirtual, std::uint32_t startMs = 0) : now(startMs), virtual_(isVirtual) {}

  std::uint32_t milliseconds() const override { return now.load(); }
  void idle(std::uint32_t) override {}
  void compute(std::uint32_t) override {}
  std::unique_ptr<platform::Sleeper> createSleeper(WakeOrder) override { return nullptr; }
  bool isVirtual() const override { return virtual_; }

  std::atomic<std::uint32_t> now;

 private:
  bool virtual_;
};

}  // namespace r50::test

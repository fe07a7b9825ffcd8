#pragma once

#include <atomic>
#include <cstdint>

namespace r50 {

// The memory all live Surfaces may take together, and the flag of the one shared screen buffer.
// A Surface charges its bytes when it is made and gives them back when it goes; both are single
// atomic steps, so tasks creating and dropping Surfaces at once never overrun the limit.
class SurfaceBudget {
 public:
  static constexpr std::uint32_t kLimitBytes = 2'239'488;

  explicit SurfaceBudget(std::uint32_t limitBytes = kLimitBytes) : limit_(limitBytes) {}
  SurfaceBudget(const SurfaceBudget&) = delete;
  SurfaceBudget& operator=(const SurfaceBudget&) = delete;

  // Adds `bytes` when the sum stays within the limit; false (and nothing added) otherwise.
  bool charge(std::uint32_t bytes);
  void release(std::uint32_t bytes) { used_.fetch_sub(bytes); }
  std::uint32_t usedBytes() const { return used_.load(); }
  std::uint32_t limitBytes() const { return limit_; }

  // The shared screen buffer goes to one Surface at a time.
  bool takeScreen() { return !screenInUse_.exchange(true); }
  void returnScreen() { screenInUse_.store(false); }
  bool screenInUse() const { return screenInUse_.load(); }

 private:
  const std::uint32_t limit_;
  std::atomic<std::uint32_t> used_{0};
  std::atomic<bool> screenInUse_{false};
};

}  // namespace r50

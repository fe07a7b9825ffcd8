#pragma once

#include <cstdint>

#include "kernel/WaiterList.h"

namespace r50 {

class Task;

// A recursive lock between tasks whose owner inherits the priority of the highest task waiting
// for it (one level: the owner is raised as higher waiters arrive, and drops back to the priority
// it had when it became owner only when it hands the mutex over). Waiters get it in priority
// order. For tasks and hosted-server handlers, never for interrupt context.
class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();

  // For inspection and tests.
  std::int16_t count() const { return count_; }
  const Task* owner() const { return owner_; }

  class Guard {
   public:
    explicit Guard(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~Guard() { mutex_.unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    Mutex& mutex_;
  };

 private:
  // Lock requests not yet matched by an unlock: the owner's, recursive ones included, plus one
  // per waiting task.
  std::int16_t count_ = 0;
  std::int16_t recursion_ = 0;
  Task* owner_ = nullptr;
  std::uint8_t ownerBasePriority_ = 0;
  WaiterList waiters_;
};

}  // namespace r50

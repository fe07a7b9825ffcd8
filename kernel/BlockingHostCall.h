#pragma once

#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"

namespace r50 {

// Brackets a host call that may wait on the host, such as writing or syncing the flash file.
// On the running task's thread in real time the task leaves device code for the call's length:
// the other tasks run and interrupt brackets never wait for the call (Kernel::beginHostCall).
// Everywhere else (before the kernel runs, in virtual time, inside a kernel operation) the call
// runs under the kernel lock.
class BlockingHostCall {
 public:
  BlockingHostCall()
      : kernel_(Kernel::exists() ? &Kernel::instance() : nullptr),
        left_(kernel_ != nullptr && kernel_->beginHostCall()) {
    if (kernel_ == nullptr) kernelLock().enter();
  }
  ~BlockingHostCall() {
    if (kernel_ != nullptr) {
      kernel_->endHostCall(left_);
    } else {
      kernelLock().leave();
    }
  }
  BlockingHostCall(const BlockingHostCall&) = delete;
  BlockingHostCall& operator=(const BlockingHostCall&) = delete;

  // True while the calling task is outside device code.
  bool leftDeviceCode() const { return left_; }

 private:
  Kernel* kernel_;
  bool left_;
};

}  // namespace r50

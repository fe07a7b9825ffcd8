#pragma once

#include <cstddef>
#include <vector>

#include "foundation/DeviceHeap.h"

namespace r50::test {

// Takes every byte the device heap can still give and gives it all back when it goes, so a test
// can see how firmware code behaves when the heap is exhausted.
class ExhaustedHeap {
 public:
  ExhaustedHeap() {
    for (std::size_t size = std::size_t{1} << 20; size >= 1; size /= 2) {
      while (void* block = deviceHeap().allocate(size)) blocks_.push_back(block);
    }
  }
  ~ExhaustedHeap() {
    for (void* block : blocks_) deviceHeap().release(block);
  }
  ExhaustedHeap(const ExhaustedHeap&) = delete;
  ExhaustedHeap& operator=(const ExhaustedHeap&) = delete;

 private:
  std::vector<void*> blocks_;
};

}  // namespace r50::test

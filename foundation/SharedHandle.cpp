/*
 * Adjusts the negative count word in front of a device-heap object under the kernel lock. Pointers
 * outside the heap are ignored, so statics are never counted or freed.
 */
#include "foundation/SharedHandle.h"

#include <cassert>

#include "foundation/DeviceHeap.h"
#include "kernel/KernelLock.h"

namespace r50::sharedcount {

void addRef(const void* object) {
  if (object == nullptr || !deviceHeap().contains(object)) return;
  KernelLock::Guard guard(kernelLock());
  std::int32_t& count = DeviceHeap::referenceCount(const_cast<void*>(object));
  assert(count < 0 && "a counted object's word must be negative");
  --count;
}

bool release(const void* object) {
  if (object == nullptr || !deviceHeap().contains(object)) return false;
  KernelLock::Guard guard(kernelLock());
  std::int32_t& count = DeviceHeap::referenceCount(const_cast<void*>(object));
  assert(count < -1 && "released more often than held");
  // Example: two holders leave the word at -3. One release makes it -2, and a second reaches -1,
  // so the caller deletes.
  return ++count == -1;
}

int holders(const void* object) {
  if (object == nullptr || !deviceHeap().contains(object)) return -1;
  KernelLock::Guard guard(kernelLock());
  return -1 - DeviceHeap::referenceCount(const_cast<void*>(object));
}

}  // namespace r50::sharedcount

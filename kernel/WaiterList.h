#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"

namespace r50 {

class Task;

// A task's place in the waiter list of a mutex or of event flags. Every task has its own, made
// with the task, since a task waits on one object at a time: waiting never needs the heap.
struct WaiterNode : HeapObject {
  explicit WaiterNode(Task& waiter) : task(&waiter) {}
  Task* task;
  ListLinks<WaiterNode> links;
};

// Tasks waiting on one object, in order of descending priority; a new waiter goes behind every
// waiter of equal or higher priority. Lock held for every operation.
class WaiterList {
 public:
  void add(Task& task);
  // Takes out the first waiter (highest priority, earliest among equals); null when empty.
  Task* takeHead();
  // Calls `visit` for each waiter from the last to the first, and empties the list.
  template <class Visit>
  void releaseAllFromTail(Visit visit) {
    while (WaiterNode* node = list_.last()) {
      Task* task = node->task;
      list_.remove(*node);
      visit(*task);
    }
  }
  std::uint16_t count() const { return list_.count(); }
  bool isEmpty() const { return list_.isEmpty(); }

 private:
  HandleList<WaiterNode> list_;
};

}  // namespace r50

/*
 * Keeps the tasks waiting on one object in a priority-ordered intrusive list of their own waiter
 * nodes; add inserts and takeHead pops the front.
 */
#include "kernel/WaiterList.h"

#include "kernel/Task.h"

namespace r50 {

void WaiterList::add(Task& task) {
  WaiterNode* before = list_.first();
  // Stopping only at a strictly lower priority keeps equal priorities in arrival order.
  while (before != nullptr && before->task->priority() >= task.priority()) {
    before = HandleList<WaiterNode>::next(*before);
  }
  list_.insertBefore(task.waiterNode(), before);
}

Task* WaiterList::takeHead() {
  SharedHandle<WaiterNode> node = list_.takeHead();
  return node ? node->task : nullptr;
}

}  // namespace r50

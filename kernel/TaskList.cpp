/*
 * Orders tasks by descending priority in a doubly linked list threaded through each task's own
 * fields. Its list_ field marks membership, so contains needs no walk and insert refuses a task
 * already listed.
 */
#include "kernel/TaskList.h"

#include "kernel/KernelCheck.h"

#include "kernel/Task.h"

namespace r50 {

void TaskList::insert(Task& task) {
  kernelCheck(task.list_ == nullptr, "a task was put into a second task list");
  Task* after = tail_;
  while (after != nullptr && after->priority() < task.priority()) after = after->previous_;
  task.previous_ = after;
  task.next_ = after != nullptr ? after->next_ : head_;
  if (task.next_ != nullptr) {
    task.next_->previous_ = &task;
  } else {
    tail_ = &task;
  }
  if (after != nullptr) {
    after->next_ = &task;
  } else {
    head_ = &task;
  }
  task.list_ = this;
  ++count_;
}

void TaskList::remove(Task& task) {
  kernelCheck(task.list_ == this, "a task was taken out of a list it is not in");
  if (task.previous_ != nullptr) {
    task.previous_->next_ = task.next_;
  } else {
    head_ = task.next_;
  }
  if (task.next_ != nullptr) {
    task.next_->previous_ = task.previous_;
  } else {
    tail_ = task.previous_;
  }
  task.next_ = task.previous_ = nullptr;
  task.list_ = nullptr;
  --count_;
}

Task* TaskList::popHead() {
  Task* task = head_;
  if (task != nullptr) remove(*task);
  return task;
}

bool TaskList::contains(const Task& task) const { return task.list_ == this; }

Task* TaskList::next(const Task& task) { return task.next_; }

}  // namespace r50

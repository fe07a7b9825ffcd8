#pragma once

#include <cstdint>

namespace r50 {

class Task;

// A list of tasks in order of descending priority. A task joins behind every task of equal or
// higher priority, so equals are served first in, first out. Used for the ready and the blocked
// tasks; the running task is in neither.
class TaskList {
 public:
  TaskList() = default;
  TaskList(const TaskList&) = delete;
  TaskList& operator=(const TaskList&) = delete;

  void insert(Task& task);
  void remove(Task& task);
  Task* popHead();

  Task* head() const { return head_; }
  Task* tail() const { return tail_; }
  std::uint16_t count() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  bool contains(const Task& task) const;

  static Task* next(const Task& task);

 private:
  std::uint16_t count_ = 0;
  Task* head_ = nullptr;
  Task* tail_ = nullptr;
};

}  // namespace r50

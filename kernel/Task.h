#pragma once

#include <cstdint>
#include <memory>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "platform/KernelSection.h"
#include "platform/TaskThread.h"
#include "kernel/WaiterList.h"

namespace r50 {

enum class TaskState : std::uint8_t { New, Ready, Running, Blocked, Finished };

// Why a blocked task waits.
// A task inside a blocking host call (a disk write, say) counts as blocked until the call returns.
enum class WaitReason : std::uint32_t { None = 0, Queue = 1, Mutex = 2, EventFlags = 3, HostCall = 4 };

using TaskEntry = void (*)(void* argument);

class Kernel;
class TaskList;

// One task of the unit's kernel, carried by its own host thread. Created suspended and without
// a state; the kernel puts it into play. No task is ever deleted.
class Task : public HeapObject {
 public:
  Task(std::uint8_t priority, TaskEntry entry, std::uint32_t stackSize, const char* name,
       void* argument = nullptr);
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  const char* name() const { return name_; }
  // The effective priority, 0 (lowest) to 255 (highest); a mutex may raise it for a while.
  std::uint8_t priority() const { return priority_; }
  void setPriority(std::uint8_t priority) { priority_ = priority; }
  TaskState state() const { return state_; }
  WaitReason waitReason() const { return waitReason_; }
  std::uint32_t stackSize() const { return stackSize_; }
  // This task's node for the waiter list of a mutex or event flags.
  const SharedHandle<WaiterNode>& waiterNode() const { return waiterNode_; }

  // The task carried by the calling host thread, or null on a thread that is not a task's.
  static Task* ofThisThread();

 private:
  friend class Kernel;
  friend class TaskList;

  void run();

  std::unique_ptr<platform::TaskThread> thread_;
  // The task's count of kernel operations it is inside, kept for the kernel lock.
  platform::TaskSection section_;
  SharedHandle<WaiterNode> waiterNode_;
  TaskState state_ = TaskState::New;
  WaitReason waitReason_ = WaitReason::None;
  std::uint8_t priority_;
  Task* next_ = nullptr;
  Task* previous_ = nullptr;
  TaskList* list_ = nullptr;
  TaskEntry entry_;
  void* argument_;
  std::uint32_t stackSize_;
  const char* name_;
};

}  // namespace r50

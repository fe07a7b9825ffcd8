#include "kernel/TaskTable.h"

#include "kernel/IdleTask.h"
#include "kernel/Kernel.h"

namespace r50 {

namespace {

// Entries of the servers that are not part of this build yet. A server task waits on its
// (still empty) queue, as it will once it has one; a hosted server registers nothing.
void serverTaskNotBuilt(void*) {
  Kernel& kernel = Kernel::instance();
  for (;;) {
    kernel.lock().enter();
    kernel.blockCurrentTask(WaitReason::Queue);
  }
}

void hostedServerNotBuilt(void*) {}

}  // namespace

const std::array<TaskRow, kTaskRowCount> kTaskTable = {{
    {0, &idleTaskEntry, true, 3000, "Idle"},
    {255, &serverTaskNotBuilt, true, 500, "ComponentServer"},
    {210, &hostedServerNotBuilt, false, 0, "Audio"},
    {200, &hostedServerNotBuilt, false, 0, "KeyServer"},
    {190, &serverTaskNotBuilt, true, 4096, "Sonar"},
    {70, &hostedServerNotBuilt, false, 0, "Tests"},
    {180, &hostedServerNotBuilt, false, 0, "Graphics"},
    {160, &serverTaskNotBuilt, true, 4096, "DataStorage"},
    {150, &hostedServerNotBuilt, false, 0, "MenuServer"},
    {150, &hostedServerNotBuilt, false, 0, "ModeServer"},
    {140, &serverTaskNotBuilt, true, 10240, "EventGenerator"},
    {130, &hostedServerNotBuilt, false, 0, "Alarms"},
    {100, &serverTaskNotBuilt, true, 10240, "GroupManager"},
}};

}  // namespace r50

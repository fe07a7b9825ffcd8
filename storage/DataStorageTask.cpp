#include "storage/DataStorageTask.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "storage/DataStorage.h"

namespace r50 {

void dataStorageEntry(void*) {
  // Kept for the life of the process, like every server's queue.
  auto* queue = new MessageQueue;
  dataStorage().load(Kernel::instance().flash());
  componentDirectory().registerProvider(DataStorageId, kServerKind, queue->id(), {1, 0, 0});
  // No operation of the store is requested by message: whatever arrives is dropped.
  for (;;) queue->receive();
}

}  // namespace r50

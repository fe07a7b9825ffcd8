// The DataStorage task on a running device: it loads the flash file before it registers, so a
// client that waits for component 6 finds the stored settings, and a save reaches the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/platform/HostPlatform.h"
#include "host/platform/MemoryFlashFile.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/IdleTask.h"
#include "kernel/Initialization.h"
#include "kernel/MessageQueue.h"
#include "storage/DataStorage.h"
#include "storage/DataStorageTask.h"
#include "tests/support/ChildProcess.h"

namespace r50 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the client saw, written on its own task without the host's allocator.
char seen[64] = "nothing";
std::uint32_t saveResult = 99;

// Outranks the DataStorage task: it is waiting for the store's registration before the store has
// even loaded.
void clientEntry(void*) {
  auto* queue = new MessageQueue;
  componentDirectory().subscribe(DataStorageId, queue->id());
  queue->receive();  // the provider notification
  SharedArray<std::uint8_t> out;
  if (dataStorage().read(5, 0, out) == StorageOk) {
    const std::size_t n = out.size() < sizeof seen - 1 ? out.size() : sizeof seen - 1;
    std::memcpy(seen, out.data(), n);
    seen[n] = '\0';
  } else {
    std::strcpy(seen, "record 5 absent");
  }
  const char saved[] = "saved on the device";
  dataStorage().store(6, 0, reinterpret_cast<const std::uint8_t*>(saved), sizeof saved - 1);
  saveResult = dataStorage().save();
  for (;;) queue->receive();
}

constexpr TaskRow kTable[] = {
    {0, &idleTaskEntry, nullptr, true, 3000, "Idle"},
    {200, &clientEntry, nullptr, true, 4096, "Client"},
    {160, &dataStorageEntry, nullptr, true, 4096, "DataStorage"},
};

TEST(DataStorageTask, LoadsBeforeItRegistersAndSavesIntoTheFlashFile) {
  char folder[] = "/tmp/r50-storage-task-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/unit.dat";
  {
    DataStorage ds;
    platform::MemoryFlashFile memory;
    ds.useFlash(&memory);
    const char stored[] = "stored before the start";
    ASSERT_EQ(ds.store(5, 0, reinterpret_cast<const std::uint8_t*>(stored), sizeof stored - 1), StorageOk);
    ASSERT_EQ(ds.save(), StorageOk);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(memory.bytes().data()), 32768);
  }

  test::ChildOutcome outcome = test::runInChildProcess([&](std::string& output) {
    auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual, path);
    auto sleeper = host->clock().createSleeper();
    Device& device = startDevice(host->platform(), StartMode{}, {nullptr, nullptr, kTable});
    sleeper->sleepUntil(1000);
    Kernel::Interrupt interrupt(device.kernel);
    output = std::string(seen) + "; save " + std::to_string(saveResult);
  });
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, "stored before the start; save 0");

  std::ifstream in(path, std::ios::binary);
  platform::MemoryFlashFile file(Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  DataStorage next;
  ASSERT_EQ(next.load(&file), DataStorage::LoadedBank::First);
  SharedArray<std::uint8_t> out;
  ASSERT_EQ(next.read(6, 0, out), StorageOk);
  EXPECT_EQ(std::string(out.begin(), out.end()), "saved on the device");
  std::system((std::string("rm -rf '") + folder + "'").c_str());
}

}  // namespace
}  // namespace r50

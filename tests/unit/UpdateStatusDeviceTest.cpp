// The update status on the running unit in virtual time, with a far end played by the test: the
// event generator reads the status the data link keeps and, at the tick after it changed, fires
// the event the software update screen subscribes to, which asks the screen's group manager for
// one redraw; ticks without a change fire nothing.
//
// The far end's bytes are handed over while the test's task keeps the processor, so device time
// stands still until the port thread has delivered them: each arrives at one exact device time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Checksums.h"
#include "kernel/ComponentDirectory.h"
#include "servers/GroupManagerRequests.h"
#include "services/EventGeneratorMessages.h"
#include "storage/SerialPorts.h"
#include "storage/UpdateStatus.h"
#include "tests/services/UnitRun.h"
#include "tests/support/FakeSerialPort.h"

namespace r50::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;

std::uint32_t now() { return Kernel::instance().clock().milliseconds(); }

FakeSerialPort farEnd;
// The stand-in group manager's queue, once it has one.
std::atomic<QueueId> managerQueue{QueueId::none()};

Bytes header(std::uint8_t command, std::uint32_t value, std::uint8_t first, std::uint8_t second) {
  Bytes bytes = {0xAA, 0x55, command, std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                 first, second};
  bytes.push_back(crc8(bytes.data(), 8));
  return bytes;
}

void send(const Bytes& bytes) {
  farEnd.feed(bytes.data(), bytes.size());
  while (!farEnd.allDelivered()) std::this_thread::yield();
}

// What the update screen sees when it is told of a change.
void logStatus(FakeWindow&, std::uint32_t) {
  const UpdateStatus s = eventGenerator().updateStatus();
  unitLog.add("status @%u: in progress %d, %u/%u, wrong product %d (%d,%d)", now(), int(s.inProgress),
              unsigned(s.bytesDone), unsigned(s.bytesTotal), int(s.wrongProduct), int(s.productFamily),
              int(s.productModel));
}

void peerEntry(void*) {
  while (!eventGenerator().startupSteps().sonarLinked || managerQueue.load() == QueueId::none()) pauseTask(100);
  pauseTask(1000);
  while (farEnd.linesOpen.load() != 1 || farEnd.configures() == 0) std::this_thread::yield();
  SharedHandle<FakeWindow> screen = makeShared<FakeWindow>(eventBit(EventUpdateStatus), managerQueue.load());
  screen->onNotify = &logStatus;
  eventGenerator().subscribe(*screen);

  Bytes block = header(2, 200, kUnitProductFamily, kUnitProductModel);
  for (int i = 0; i < 200; ++i) block.push_back(std::uint8_t(i));
  const std::uint16_t crc = crc16(block.data() + 9, 200);
  block.push_back(std::uint8_t(crc >> 8));
  block.push_back(std::uint8_t(crc));
  send(Bytes(block.begin(), block.begin() + 109));
  unitLog.add("half a block @%u", now());
  pauseTask(300);
  send(Bytes(block.begin() + 109, block.end()));
  unitLog.add("the rest @%u", now());
  pauseTask(300);
  block[50] ^= 0xFF;
  send(block);
  unitLog.add("a damaged block @%u", now());
  pauseTask(300);
  send(header(2, 200, 3, 1));
  unitLog.add("another product's block @%u", now());
  pauseTask(300);
  eventGenerator().unsubscribe(*screen);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

// Stands in for the group manager: logs the layouts and redraws asked for.
void groupManagerEntry(void*) {
  auto* queue = new MessageQueue;
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  managerQueue.store(queue->id());
  for (;;) {
    SharedHandle<Message> message = queue->receive();
    if (const auto* layout = dynamic_cast<const SetLayoutMessage*>(message.get())) {
      unitLog.add("layout %d %d @%u", int(layout->mode), int(layout->page), now());
    } else if (const auto* redraw = dynamic_cast<const WordMessage*>(message.get());
               redraw != nullptr && message->code == RequestRedrawCode) {
      unitLog.add("redraw %u @%u", unsigned(redraw->value), now());
    }
  }
}

TEST(UpdateStatusDevice, TheScreenIsToldOfEachChangeOfTheStatusAtTheNextTickAndOfNothingElse) {
  UnitRun run{{{120, &peerEntry, nullptr, true, 8192, "Peer"}}};
  run.replacedRows = {{100, &groupManagerEntry, nullptr, true, 10240, "GroupManager"}};
  run.serial = &farEnd;
  EXPECT_THAT(runUnit(run),
              ElementsAre("half a block @1100",
                          // The tick after the header: the screen is asked for, and told.
                          "status @1120: in progress 1, 100/202, wrong product 0 (2,47)",
                          "layout 7 0 @1120",
                          "redraw 2 @1120",
                          // Quiet ticks while the block waits for the rest tell nothing.
                          "the rest @1400",
                          "status @1420: in progress 1, 202/202, wrong product 0 (2,47)",
                          "redraw 2 @1420",
                          "a damaged block @1700",
                          "status @1720: in progress 0, 202/202, wrong product 0 (2,47)",
                          "layout 7 0 @1720",
                          "redraw 2 @1720",
                          "another product's block @2000",
                          "status @2020: in progress 0, 0/0, wrong product 1 (3,1)",
                          "layout 7 0 @2020",
                          "redraw 2 @2020"));
}

}  // namespace
}  // namespace r50::test

// The unit's data port on the running unit in virtual time, with a far end played by the test:
// the port opened at 115200 baud once the servers are up, a data block that shows the update
// page once and stops the chart, its check, a rate change answered with zero bytes, and the
// connect frame.
//
// The far end's bytes are handed over while the test's task keeps the processor, so device time
// stands still until the port thread has delivered them: each arrives at one exact device time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/Checksums.h"
#include "kernel/ComponentDirectory.h"
#include "servers/GroupManagerRequests.h"
#include "sonar/SonarEngine.h"
#include "storage/SerialPorts.h"
#include "tests/services/UnitRun.h"
#include "tests/support/FakeSerialPort.h"

namespace r50::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;

std::uint32_t now() { return Kernel::instance().clock().milliseconds(); }

FakeSerialPort farEnd;

Bytes header(std::uint8_t command, std::uint32_t value, std::uint8_t first, std::uint8_t second) {
  Bytes bytes = {0xAA, 0x55, command, std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                 first, second};
  bytes.push_back(crc8(bytes.data(), 8));
  return bytes;
}

void appendCrc(Bytes& bytes, std::size_t from) {
  const std::uint16_t crc = crc16(bytes.data() + from, std::int32_t(bytes.size() - from));
  bytes.push_back(std::uint8_t(crc >> 8));
  bytes.push_back(std::uint8_t(crc));
}

// The far end sends `bytes`; returns once the port thread has delivered them.
void send(const Bytes& bytes) {
  farEnd.feed(bytes.data(), bytes.size());
  while (!farEnd.allDelivered()) std::this_thread::yield();
}

void logState(const char* when) {
  const DataLinkReceiver::Counts counts = eventGenerator().dataLinkCounts();
  unitLog.add("%s @%u: in progress %d, begun %u, passed %u, failed %u, chart running %u", when, now(),
              eventGenerator().dataBlockInProgress() ? 1 : 0, unsigned(counts.blocksStarted),
              unsigned(counts.blocksPassed), unsigned(counts.blocksFailed),
              unsigned(sonarEngine().getRange().chartRunning));
}

void peerEntry(void*) {
  while (!eventGenerator().startupSteps().sonarLinked) pauseTask(100);
  pauseTask(1000);
  // The port is opened again after every server the event generator hears of; the last one stays.
  while (farEnd.linesOpen.load() != 1 || farEnd.configures() == 0) std::this_thread::yield();
  unitLog.add("port open at %u baud", unsigned(serialPorts().baud(SerialPorts::kDataPort)));

  // A block whose data arrive over several ticks.
  Bytes block = header(2, 200, 0x02, 0x2F);
  for (int i = 0; i < 200; ++i) block.push_back(std::uint8_t(i));
  appendCrc(block, 9);
  send(Bytes(block.begin(), block.begin() + 100));
  logState("half a block");
  pauseTask(300);
  logState("later");
  send(Bytes(block.begin() + 100, block.end()));
  pauseTask(100);
  logState("block complete");

  // The same block damaged.
  block[50] ^= 0xFF;
  send(block);
  pauseTask(100);
  logState("damaged block");

  // A rate change: 17 zero bytes at the old rate, then one at the new.
  Bytes rate = header(5, 3, 0, 0);
  rate.insert(rate.end(), {0x00, 0xE1, 0x00});
  appendCrc(rate, 9);
  send(rate);
  while (farEnd.writes() < 3) std::this_thread::yield();
  unitLog.add("port at %u baud, line: %s", unsigned(serialPorts().baud(SerialPorts::kDataPort)),
              farEnd.notes().c_str());

  unitLog.add("connected before %d", eventGenerator().connected() ? 1 : 0);
  send(header(4, 0, 0xBA, 0xBE));
  unitLog.add("connected after %d", eventGenerator().connected() ? 1 : 0);
  unitDone.store(true);
  for (;;) pauseTask(100000);
}

// Stands in for the group manager: logs the layouts asked for, with the device time.
void groupManagerEntry(void*) {
  auto* queue = new MessageQueue;
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  for (;;) {
    SharedHandle<Message> message = queue->receive();
    if (const auto* layout = dynamic_cast<const SetLayoutMessage*>(message.get())) {
      unitLog.add("layout %d %d @%u", int(layout->mode), int(layout->page), now());
    }
  }
}

TEST(DataPortDevice, ABlockShowsTheUpdatePageOnceStopsTheChartAndIsCheckedAndARateChangeIsAnswered) {
  UnitRun run{{{120, &peerEntry, nullptr, true, 8192, "Peer"}}};
  run.replacedRows = {{100, &groupManagerEntry, nullptr, true, 10240, "GroupManager"}};
  run.serial = &farEnd;
  EXPECT_THAT(
      runUnit(run),
      ElementsAre(
          "port open at 115200 baud",
          // The update page is asked for at the first tick after the header, and only once
          // although the block takes many ticks to arrive; the chart stops with it.
          "half a block @1000: in progress 1, begun 1, passed 0, failed 0, chart running 1",
          "layout 7 0 @1020",
          "later @1300: in progress 1, begun 1, passed 0, failed 0, chart running 0",
          "block complete @1400: in progress 0, begun 1, passed 1, failed 0, chart running 0",
          "layout 7 0 @1420",
          "damaged block @1500: in progress 0, begun 2, passed 1, failed 1, chart running 0",
          // Opened at 115200 after each of the five servers the event generator waits for.
          "port at 57600 baud, line: rate 115200;rate 115200;rate 115200;rate 115200;rate 115200;"
          "write 17;rate 57600;write 1;write 1;",
          "connected before 0", "connected after 1"));
}

}  // namespace
}  // namespace r50::test

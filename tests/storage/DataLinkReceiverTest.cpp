// The receive side of the data link, fed as the data port delivers bytes: command headers found
// by a sliding window with a CRC-8, rate changes, the connect frame, and data blocks collected,
// reported once to the tick and checked with their CRC-16. Every case runs twice: with each
// piece of input delivered at once and byte by byte, which must not change the outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/Checksums.h"
#include "foundation/DeviceHeap.h"
#include "storage/DataLinkReceiver.h"

namespace r50 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes header(std::uint8_t command, std::uint32_t value, std::uint8_t first, std::uint8_t second) {
  Bytes bytes = {0xAA, 0x55, command, std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                 first, second};
  bytes.push_back(crc8(bytes.data(), 8));
  return bytes;
}

// Data followed by its CRC-16, high byte first.
Bytes withCrc(Bytes data) {
  const std::uint16_t crc = crc16(data.data(), static_cast<std::int32_t>(data.size()));
  data.push_back(std::uint8_t(crc >> 8));
  data.push_back(std::uint8_t(crc));
  return data;
}

Bytes rateBlock(std::uint32_t baud) {
  return header(5, 3, 0, 0) + withCrc({std::uint8_t(baud >> 16), std::uint8_t(baud >> 8), std::uint8_t(baud)});
}

Bytes counting(std::size_t length) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(i * 13 + 7);
  return bytes;
}

Bytes dataBlock(const Bytes& data) { return header(2, std::uint32_t(data.size()), 0x02, 0x2F) + withCrc(data); }

// One step of a case: bytes from the far end, or a tick of the event generator.
struct Step {
  Bytes bytes;
  bool tick = false;
};
Step in(Bytes bytes) { return {std::move(bytes), false}; }
const Step kTick{{}, true};

// What the link asked for and what the ticks found, in order.
std::vector<std::string> run(const std::vector<Step>& steps, std::size_t piece) {
  DataLinkReceiver link;
  std::vector<std::string> seen;
  for (const Step& step : steps) {
    if (step.tick) {
      DataLinkReceiver::TickWork work = link.takeTickWork();
      if (work.blockStarted) seen.push_back("start");
      if (work.block) {
        const bool intact = DataLinkReceiver::blockIntact(work.block.data(), work.length);
        seen.push_back("block " + std::to_string(work.length) + (intact ? " intact" : " broken"));
      }
      continue;
    }
    for (std::size_t at = 0; at < step.bytes.size(); at += piece) {
      DataLinkReceiver::Requests requests;
      const std::size_t count = std::min(piece, step.bytes.size() - at);
      link.receive(step.bytes.data() + at, std::int32_t(count), requests);
      if (requests.baud != 0) seen.push_back("baud " + std::to_string(requests.baud));
      if (requests.connected) seen.push_back("connected");
    }
  }
  return seen;
}

Bytes corrupted(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x01;
  return bytes;
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> expected;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // The rate block exactly as a computer sends it, checksums written out.
      {"rate block for 115200 baud",
       {in({0xAA, 0x55, 0x05, 0x00, 0x00, 0x03, 0x00, 0x00, 0x6C, 0x01, 0xC2, 0x00, 0xA0, 0x00})},
       {"baud 115200"}},
      {"rate block whose CRC-16 is wrong changes nothing",
       {in({0xAA, 0x55, 0x05, 0x00, 0x00, 0x03, 0x00, 0x00, 0x6C, 0x01, 0xC2, 0x00, 0xA0, 0x01})},
       {}},
      {"header with a wrong CRC-8 is ignored, a valid one starting inside it is found",
       {in(Bytes{0xAA, 0x55} + rateBlock(57600))},
       {"baud 57600"}},
      {"header with a wrong CRC-8 is ignored, the valid one right after it is found",
       {in(corrupted(rateBlock(9600), 8) + rateBlock(57600))},
       {"baud 57600"}},
      {"noise before a header does not hide it", {in(Bytes{0x00, 0xAA, 0xAA, 0x55, 0x13} + rateBlock(19200))}, {"baud 19200"}},
      {"command 5 of another length is no rate block", {in(header(5, 4, 0, 0) + withCrc({0x00, 0xE1, 0x00}))}, {}},
      {"connect frame", {in(header(4, 0, 0xBA, 0xBE))}, {"connected"}},
      {"connect frame with other bytes is ignored", {in(header(4, 0, 0xBA, 0xBF) + header(4, 1, 0xBA, 0xBE))}, {}},
      {"good data block", {in(dataBlock(counting(100))), kTick}, {"start", "block 102 intact"}},
      {"data block with a wrong CRC-16",
       {in(corrupted(dataBlock(counting(100)), 9 + 40)), kTick},
       {"start", "block 102 broken"}},
      {"empty data block", {in(dataBlock({})), kTick}, {"start", "block 2 intact"}},
      {"block of another kind is let go at the tick, then headers count again",
       {in(header(2, 20, 0x02, 0x30) + rateBlock(9600)), kTick, in(rateBlock(57600))},
       {"start", "baud 57600"}},
      {"block longer than the unit takes is refused",
       {in(header(2, DataLinkReceiver::kMaxBlockData + 1, 0x02, 0x2F) + rateBlock(9600)), kTick, in(rateBlock(57600))},
       {"start", "baud 57600"}},
      {"block start is reported once per block",
       {in(header(2, 10, 0x02, 0x2F) + Bytes(5, 0x11)), kTick, kTick, in(Bytes(7, 0x11)), kTick, kTick,
        in(dataBlock(counting(10))), kTick},
       {"start", "block 12 broken", "start", "block 12 intact"}},
      {"headers inside a block are data", {in(dataBlock(rateBlock(57600))), kTick}, {"start", "block 16 intact"}},
      {"bytes after a complete block are not looked at until the tick",
       {in(dataBlock(counting(4)) + rateBlock(9600)), kTick, in(rateBlock(57600))},
       {"start", "block 6 intact", "baud 57600"}},
  };
  return all;
}

TEST(DataLinkReceiver, ReactsToWhatTheFarEndSendsWhateverTheChunks) {
  for (const Case& c : cases()) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{1 << 20}}) {
      SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", byte by byte" : ", all at once"));
      EXPECT_EQ(run(c.steps, piece), c.expected);
    }
  }
}

TEST(DataLinkReceiver, ABlockTakesHeapOnlyWhileItIsReceivedAndNeverMoreThanTheLimit) {
  DataLinkReceiver link;
  DataLinkReceiver::Requests requests;
  const std::int32_t before = deviceHeap().bytesInUse();
  // The largest length a header can name: refused without taking memory.
  const Bytes huge = header(2, 0xFFFFFF, 0x02, 0x2F);
  link.receive(huge.data(), std::int32_t(huge.size()), requests);
  EXPECT_TRUE(link.blockInProgress());
  EXPECT_EQ(deviceHeap().bytesInUse(), before);
  EXPECT_FALSE(link.takeTickWork().block);
  EXPECT_FALSE(link.blockInProgress());
  EXPECT_EQ(link.counts().blocksRefused, 1u);

  // The largest accepted block is held until the tick hands it over, then freed with the work.
  const Bytes largest = dataBlock(counting(DataLinkReceiver::kMaxBlockData));
  link.receive(largest.data(), std::int32_t(largest.size()), requests);
  EXPECT_GT(deviceHeap().bytesInUse(), before + std::int32_t(DataLinkReceiver::kMaxBlockData));
  {
    DataLinkReceiver::TickWork work = link.takeTickWork();
    ASSERT_TRUE(work.block);
    EXPECT_TRUE(DataLinkReceiver::blockIntact(work.block.data(), work.length));
  }
  EXPECT_EQ(deviceHeap().bytesInUse(), before);
}

TEST(DataLinkReceiver, ResetDropsABlockInProgressAndScansAfresh) {
  DataLinkReceiver link;
  DataLinkReceiver::Requests requests;
  const std::int32_t before = deviceHeap().bytesInUse();
  const Bytes part = header(2, 100, 0x02, 0x2F) + Bytes(50, 0);
  link.receive(part.data(), std::int32_t(part.size()), requests);
  // Half a rate header, then the reset: its rest must not complete it.
  const Bytes rate = rateBlock(9600);
  link.reset();
  EXPECT_FALSE(link.blockInProgress());
  EXPECT_EQ(deviceHeap().bytesInUse(), before);
  link.receive(rate.data(), 4, requests);
  link.reset();
  link.receive(rate.data() + 4, std::int32_t(rate.size() - 4), requests);
  EXPECT_EQ(requests.baud, 0u);
  EXPECT_FALSE(link.takeTickWork().blockStarted);
  link.receive(rate.data(), std::int32_t(rate.size()), requests);
  EXPECT_EQ(requests.baud, 9600u);
}

// Whatever the far end sends, in whatever pieces: a block never takes more than its length, every
// block that began is accounted for, and nothing of the link stays in the heap after a reset.
TEST(DataLinkReceiver, ArbitraryStreamsInArbitraryPiecesLeaveNothingBehind) {
  std::mt19937 random(4711);
  auto below = [&random](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
  const std::int32_t before = deviceHeap().bytesInUse();
  for (int stream = 0; stream < 200; ++stream) {
    Bytes bytes;
    for (int piece = 0; piece < 20; ++piece) {
      switch (below(6)) {
        case 0:
          for (std::uint32_t i = below(40); i > 0; --i) bytes.push_back(std::uint8_t(below(256)));
          break;
        case 1:
          bytes = bytes + header(std::uint8_t(below(8)), below(1u << 24), std::uint8_t(below(256)), std::uint8_t(below(256)));
          break;
        case 2:
          bytes = bytes + rateBlock(below(1u << 24));
          break;
        case 3:
          bytes = bytes + header(2, below(2 * DataLinkReceiver::kMaxBlockData), 0x02, 0x2F);
          break;
        default: {
          Bytes block = dataBlock(counting(below(300)));
          if (below(2) == 0) block[below(std::uint32_t(block.size()))] ^= 0x40;
          bytes = bytes + block;
        }
      }
    }
    DataLinkReceiver link;
    DataLinkReceiver::Requests requests;
    std::uint32_t handedOver = 0;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t count = std::min<std::size_t>(1 + below(1274), bytes.size() - at);
      link.receive(bytes.data() + at, std::int32_t(count), requests);
      at += count;
      if (below(3) == 0) {
        DataLinkReceiver::TickWork work = link.takeTickWork();
        if (work.block) {
          ASSERT_LE(work.length, DataLinkReceiver::kMaxBlockData + 2);
          ASSERT_EQ(work.block.size(), work.length);
          link.noteChecked(DataLinkReceiver::blockIntact(work.block.data(), work.length));
          ++handedOver;
        }
      }
    }
    const DataLinkReceiver::Counts counts = link.counts();
    EXPECT_EQ(counts.blocksPassed + counts.blocksFailed, handedOver);
    EXPECT_LE(handedOver + counts.blocksRefused, counts.blocksStarted);
    link.reset();
    EXPECT_EQ(deviceHeap().bytesInUse(), before) << "stream " << stream;
  }
}

}  // namespace
}  // namespace r50

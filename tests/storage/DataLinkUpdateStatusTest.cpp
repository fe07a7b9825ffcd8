// The unit's UpdateStatus as the data link's receiver fills it while blocks arrive and are
// checked, the way the event generator's tick drives it: in progress with the bytes done of the
// total while a block comes, and after the block is let go of the reason it failed (another
// product's image before a failed check). Every case runs with the input delivered at once and
// byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/Checksums.h"
#include "storage/DataLinkReceiver.h"
#include "storage/UpdateStatus.h"

namespace r50 {

void PrintTo(const UpdateStatus& s, std::ostream* out) {
  *out << "{in progress " << int(s.inProgress) << ", " << s.bytesDone << "/" << s.bytesTotal << ", wrong product "
       << int(s.wrongProduct) << " (" << int(s.productFamily) << "," << int(s.productModel) << ")}";
}

namespace {

using Bytes = std::vector<std::uint8_t>;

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

Bytes counting(std::size_t length) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(i * 31 + 3);
  return bytes;
}

// A block of this unit's product: header, data and their CRC-16; `damaged` spoils the CRC.
Bytes block(std::size_t length, bool damaged = false) {
  const Bytes data = counting(length);
  const std::uint16_t crc = crc16(data.data(), std::int32_t(data.size()));
  return header(2, std::uint32_t(length), kUnitProductFamily, kUnitProductModel) + data +
         Bytes{std::uint8_t(crc >> 8), std::uint8_t((crc & 0xFF) ^ (damaged ? 1 : 0))};
}

// One step: bytes from the far end, a tick of the event generator (which checks a complete block)
// or a reset of the link (the port opened again).
struct Step {
  enum Kind { Receive, Tick, Reset } kind;
  Bytes bytes = {};
};
Step in(Bytes bytes) { return {Step::Receive, std::move(bytes)}; }
const Step kTick{Step::Tick};
const Step kReset{Step::Reset};

UpdateStatus run(const std::vector<Step>& steps, std::size_t piece) {
  DataLinkReceiver link;
  for (const Step& step : steps) {
    if (step.kind == Step::Tick) {
      DataLinkReceiver::TickWork work = link.takeTickWork();
      if (work.block) link.noteChecked(DataLinkReceiver::blockIntact(work.block.data(), work.length));
    } else if (step.kind == Step::Reset) {
      link.reset();
    }
    DataLinkReceiver::Requests requests;
    for (std::size_t at = 0; at < step.bytes.size(); at += piece) {
      link.receive(step.bytes.data() + at, std::int32_t(std::min(piece, step.bytes.size() - at)), requests);
    }
  }
  return link.updateStatus();
}

UpdateStatus status(bool inProgress, std::uint32_t done, std::uint32_t total, bool wrongProduct = false,
                    std::uint8_t family = kUnitProductFamily, std::uint8_t model = kUnitProductModel) {
  return {std::uint8_t(inProgress), total, done, std::uint8_t(wrongProduct), family, model};
}

TEST(DataLinkUpdateStatus, FollowsEachBlockFromItsHeaderToItsCheck) {
  const Bytes good = block(200);
  const Bytes half(good.begin(), good.begin() + 9 + 100);
  const Bytes tooLong = header(2, DataLinkReceiver::kMaxBlockData + 1, kUnitProductFamily, kUnitProductModel);
  struct Case {
    const char* name;
    std::vector<Step> steps;
    UpdateStatus expected;
  };
  const Case cases[] = {
      {"nothing received reads as a failed check", {}, UpdateStatus{}},
      {"half a block: in progress, the data and CRC bytes count", {in(half), kTick}, status(true, 100, 202)},
      {"a complete block stays in progress until its check", {in(good)}, status(true, 202, 202)},
      {"a block that passes its check stays done", {in(good), kTick}, status(true, 202, 202)},
      {"an empty block still brings its CRC", {in(block(0)), kTick}, status(true, 2, 2)},
      {"a block that fails its check", {in(block(200, true)), kTick}, status(false, 202, 202)},
      {"another product's block is in progress with nothing to count until the tick",
       {in(header(2, 200, 3, 1) + counting(50))}, status(true, 0, 0, true, 3, 1)},
      {"another product's block, let go of at the tick", {in(header(2, 200, 3, 1)), kTick},
       status(false, 0, 0, true, 3, 1)},
      {"the same family with another model is another product", {in(header(2, 10, kUnitProductFamily, 48)), kTick},
       status(false, 0, 0, true, kUnitProductFamily, 48)},
      {"a block too long for the unit counts nothing and fails", {in(tooLong), kTick}, status(false, 0, 0)},
      {"a new block forgets the last one's failure", {in(header(2, 200, 3, 1)), kTick, in(half)},
       status(true, 100, 202)},
      {"a block dropped by a reset is over", {in(half), kReset}, status(false, 100, 202)},
      {"a reset after a passed block changes nothing", {in(good), kTick, kReset}, status(true, 202, 202)},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", byte by byte" : ", all at once"));
      EXPECT_EQ(run(c.steps, piece), c.expected);
    }
  }
}

// The event generator repaints the update screen only when the status changed since its last
// tick: each piece of a block, the block's end and its check are changes; quiet ticks are not.
TEST(DataLinkUpdateStatus, ReportsAChangeOnlyWhenTheStatusChanged) {
  DataLinkReceiver link;
  DataLinkReceiver::Requests requests;
  EXPECT_FALSE(link.takeStatusChange());
  const Bytes damaged = block(100, true);
  std::vector<bool> changes;
  auto feed = [&](std::size_t from, std::size_t to) {
    link.receive(damaged.data() + from, std::int32_t(to - from), requests);
  };
  auto tick = [&] {
    DataLinkReceiver::TickWork work = link.takeTickWork();
    if (work.block) link.noteChecked(DataLinkReceiver::blockIntact(work.block.data(), work.length));
    changes.push_back(link.takeStatusChange());
  };
  feed(0, 5);  // part of the header: nothing yet
  tick();
  feed(5, 9);  // the header completes: in progress
  tick();
  tick();
  feed(9, 60);
  tick();
  feed(60, damaged.size());  // the rest; the next tick checks it and it fails
  tick();
  tick();
  EXPECT_EQ(changes, (std::vector<bool>{false, true, false, true, true, false}));
  EXPECT_EQ(link.updateStatus(), status(false, 102, 102));
}

}  // namespace
}  // namespace r50

#include "foundation/DataStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "foundation/DeviceHeap.h"
#include "foundation/MemoryStream.h"
#include "tests/foundation/ExhaustedHeap.h"

namespace r50 {
namespace {

std::uint8_t patternByte(std::size_t i) {
  return static_cast<std::uint8_t>(i * 37 + 11);
}

bool holdsPattern(const std::uint8_t* bytes, std::size_t count, std::size_t from = 0) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != patternByte(from + i)) return false;
  }
  return true;
}

// Writes `count` pattern bytes one at a time, so every growth step is taken by a typed write.
void writePattern(DataStream& stream, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(stream.writeU8(patternByte(i)));
}

// --- typed values in little-endian order -------------------------------------------------------

TEST(DataStreamFormat, EveryTypeIsStoredLittleEndianAndReadsBack) {
  MemoryStream stream;
  ASSERT_TRUE(stream.writeU8(0xA5));
  ASSERT_TRUE(stream.writeI8(-2));
  ASSERT_TRUE(stream.writeU16(0x1234));
  ASSERT_TRUE(stream.writeI16(-2));
  ASSERT_TRUE(stream.writeU32(0x12345678));
  ASSERT_TRUE(stream.writeI32(-123456789));  // 0xF8A432EB
  ASSERT_TRUE(stream.writeF32(1.5f));        // 0x3FC00000
  ASSERT_TRUE(stream.writeF64(-2.25));       // 0xC002000000000000
  ASSERT_TRUE(stream.writeU8(2));            // read back as a bool

  const std::uint8_t expected[] = {0xA5, 0xFE, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34,
                                   0x12, 0xEB, 0x32, 0xA4, 0xF8, 0x00, 0x00, 0xC0, 0x3F,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0, 0x02};
  ASSERT_EQ(stream.writePosition(), static_cast<std::int32_t>(sizeof expected));
  EXPECT_EQ(0, std::memcmp(stream.buffer(), expected, sizeof expected));

  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  float f32 = 0;
  double f64 = 0;
  bool flag = false;
  EXPECT_TRUE(stream.readU8(u8));
  EXPECT_EQ(u8, 0xA5);
  EXPECT_TRUE(stream.readU8(u8));  // an i8 is the same byte
  EXPECT_EQ(static_cast<std::int8_t>(u8), -2);
  EXPECT_TRUE(stream.readU16(u16));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_TRUE(stream.readI16(i16));
  EXPECT_EQ(i16, -2);
  EXPECT_TRUE(stream.readU32(u32));
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_TRUE(stream.readI32(i32));
  EXPECT_EQ(i32, -123456789);
  EXPECT_TRUE(stream.readF32(f32));
  EXPECT_EQ(f32, 1.5f);
  EXPECT_TRUE(stream.readF64(f64));
  EXPECT_EQ(f64, -2.25);
  EXPECT_TRUE(stream.readBool(flag));
  EXPECT_TRUE(flag);  // any non-zero byte is true
  EXPECT_EQ(stream.readPosition(), stream.writePosition());
  EXPECT_FALSE(stream.isExhausted());
}

TEST(DataStreamFormat, ExtremeValuesSurviveTheRoundTrip) {
  MemoryStream stream;
  ASSERT_TRUE(stream.writeI16(std::numeric_limits<std::int16_t>::min()));
  ASSERT_TRUE(stream.writeI32(std::numeric_limits<std::int32_t>::min()));
  ASSERT_TRUE(stream.writeU32(std::numeric_limits<std::uint32_t>::max()));
  ASSERT_TRUE(stream.writeF32(-0.0f));
  ASSERT_TRUE(stream.writeF64(std::numeric_limits<double>::infinity()));
  ASSERT_TRUE(stream.writeF64(std::numeric_limits<double>::denorm_min()));

  std::int16_t i16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  float f32 = 1;
  double f64 = 0;
  double tiny = 0;
  ASSERT_TRUE(stream.readI16(i16) && stream.readI32(i32) && stream.readU32(u32) && stream.readF32(f32) &&
              stream.readF64(f64) && stream.readF64(tiny));
  EXPECT_EQ(i16, std::numeric_limits<std::int16_t>::min());
  EXPECT_EQ(i32, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(u32, std::numeric_limits<std::uint32_t>::max());
  EXPECT_TRUE(f32 == 0.0f && std::signbit(f32));
  EXPECT_EQ(f64, std::numeric_limits<double>::infinity());
  EXPECT_EQ(tiny, std::numeric_limits<double>::denorm_min());
}

// --- reads that cannot be satisfied ------------------------------------------------------------

// Each read type, given one byte fewer than it needs, must fail without touching its destination
// or the read position; the bytes that are there stay readable.
TEST(DataStreamReads, ShortReadLeavesDestinationAndPositionUnchanged) {
  struct Case {
    const char* name;
    std::size_t width;
    // Reads into a destination preset to a sentinel; true when the read failed and the sentinel
    // is intact.
    std::function<bool(DataStream&)> failsCleanly;
  };
  const Case cases[] = {
      {"u8", 1, [](DataStream& s) { std::uint8_t v = 0x5A; return !s.readU8(v) && v == 0x5A; }},
      {"bool", 1, [](DataStream& s) { bool v = true; return !s.readBool(v) && v; }},
      {"u16", 2, [](DataStream& s) { std::uint16_t v = 0x5A5A; return !s.readU16(v) && v == 0x5A5A; }},
      {"i16", 2, [](DataStream& s) { std::int16_t v = -7; return !s.readI16(v) && v == -7; }},
      {"u32", 4, [](DataStream& s) { std::uint32_t v = 0x5A5A5A5A; return !s.readU32(v) && v == 0x5A5A5A5A; }},
      {"i32", 4, [](DataStream& s) { std::int32_t v = -7; return !s.readI32(v) && v == -7; }},
      {"f32", 4, [](DataStream& s) { float v = 3.25f; return !s.readF32(v) && v == 3.25f; }},
      {"f64", 8, [](DataStream& s) { double v = 3.25; return !s.readF64(v) && v == 3.25; }},
      {"bytes", 6,
       [](DataStream& s) {
         std::uint8_t v[6] = {9, 9, 9, 9, 9, 9};
         return !s.readBytes(v, 6) && std::all_of(v, v + 6, [](std::uint8_t b) { return b == 9; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A caller's buffer holding one byte less than the read needs, after one byte already read.
    std::uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    DataStream caller;
    ASSERT_TRUE(caller.setBuffer(bytes, static_cast<std::int32_t>(c.width)));
    std::uint8_t first = 0;
    ASSERT_TRUE(caller.readU8(first));
    EXPECT_TRUE(c.failsCleanly(caller));
    EXPECT_EQ(caller.readPosition(), 1);

    // The same over a MemoryStream, where the limit is what has been written.
    MemoryStream memory;
    for (std::size_t i = 0; i < c.width; ++i) ASSERT_TRUE(memory.writeU8(bytes[i]));
    ASSERT_TRUE(memory.readU8(first));
    EXPECT_TRUE(c.failsCleanly(memory));
    EXPECT_EQ(memory.readPosition(), 1);
    EXPECT_TRUE(memory.isExhausted());

    // What is there is still readable from where the position stayed.
    std::vector<std::uint8_t> rest(c.width - 1);
    EXPECT_TRUE(memory.readBytes(rest.data(), rest.size()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes + 1));
  }
}

TEST(DataStreamReads, MemoryStreamReadsOnlyWhatWasWrittenAndThenIsExhausted) {
  MemoryStream stream;
  ASSERT_TRUE(stream.writeU16(0xBEEF));
  ASSERT_EQ(stream.size(), MemoryStream::kFirstBufferBytes);  // room for far more than was written

  std::uint32_t wide = 1;
  EXPECT_FALSE(stream.isExhausted());
  EXPECT_FALSE(stream.readU32(wide));
  EXPECT_TRUE(stream.isExhausted());
  EXPECT_EQ(wide, 1u);

  // The flag stays set while the stream still serves what it holds.
  std::uint16_t value = 0;
  EXPECT_TRUE(stream.readU16(value));
  EXPECT_EQ(value, 0xBEEF);
  EXPECT_TRUE(stream.isExhausted());

  // Bytes written after a failed read are readable next.
  ASSERT_TRUE(stream.writeU8(7));
  std::uint8_t next = 0;
  EXPECT_TRUE(stream.readU8(next));
  EXPECT_EQ(next, 7);
}

TEST(DataStreamReads, EmptyStreamsRefuseEveryReadButZeroBytes) {
  MemoryStream memory;
  DataStream plain;
  std::uint8_t byte = 3;
  for (DataStream* stream : {static_cast<DataStream*>(&memory), &plain}) {
    EXPECT_FALSE(stream->readU8(byte));
    EXPECT_TRUE(stream->readBytes(&byte, 0));
    EXPECT_FALSE(stream->readBytes(nullptr, 1));
  }
  EXPECT_EQ(byte, 3);
  EXPECT_TRUE(memory.isExhausted());
}

// A source that reveals a caller's buffer two bytes at a time, like a link whose bytes arrive in
// pieces: a read spanning several pieces must wait for all of them.
class TrickleStream : public DataStream {
 public:
  TrickleStream(std::uint8_t* bytes, std::int32_t total, std::int32_t step)
      : bytes_(bytes), total_(total), step_(step) {
    setBuffer(bytes_, 0);
  }
  int underflows = 0;

 protected:
  bool underflow() override {
    ++underflows;
    if (size() >= total_) return false;
    const std::int32_t more = size() + step_ < total_ ? size() + step_ : total_;
    // Same buffer, larger view: the stream keeps its positions.
    return setBuffer(bytes_, more);
  }

 private:
  std::uint8_t* bytes_;
  std::int32_t total_;
  std::int32_t step_;
};

TEST(DataStreamReads, UnderflowIsAskedUntilTheWholeValueHasArrived) {
  std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  TrickleStream stream(bytes, 6, 2);
  std::uint32_t value = 0;
  ASSERT_TRUE(stream.readU32(value));
  EXPECT_EQ(value, 0x04030201u);
  EXPECT_EQ(stream.underflows, 2);
  EXPECT_EQ(stream.readPosition(), 4);

  // The source runs dry before the value is complete: nothing is consumed.
  std::uint32_t rest = 9;
  EXPECT_FALSE(stream.readU32(rest));
  EXPECT_EQ(rest, 9u);
  EXPECT_EQ(stream.readPosition(), 4);
}

TEST(DataStreamReads, ASourceThatClaimsDataButBringsNoneDoesNotHangTheReader) {
  class EmptyPromises : public DataStream {
   protected:
    bool underflow() override { return ++calls < 1000; }

   public:
    int calls = 0;
  };
  EmptyPromises stream;
  std::uint8_t value = 0;
  EXPECT_FALSE(stream.readU8(value));
  EXPECT_EQ(stream.calls, 1);
}

// --- MemoryStream growth -----------------------------------------------------------------------

TEST(MemoryStreamGrowth, GrowsFromNothingTo256ThenTo4096KeepingTheBytes) {
  MemoryStream stream;
  EXPECT_EQ(stream.size(), 0);
  EXPECT_EQ(stream.buffer(), nullptr);

  writePattern(stream, 1);
  EXPECT_EQ(stream.size(), 256);
  writePattern(stream, 255);  // exactly fills the first buffer
  EXPECT_EQ(stream.size(), 256);

  MemoryStream grown;
  writePattern(grown, 300);
  EXPECT_EQ(grown.size(), 4096);
  EXPECT_EQ(grown.writePosition(), 300);
  EXPECT_TRUE(grown.ownsBuffer());
  EXPECT_TRUE(holdsPattern(grown.buffer(), 300));
}

TEST(MemoryStreamGrowth, OneLargeWriteSkipsStraightTo4096) {
  std::uint8_t block[300];
  for (std::size_t i = 0; i < sizeof block; ++i) block[i] = patternByte(i);
  MemoryStream stream;
  ASSERT_TRUE(stream.writeBytes(block, sizeof block));
  EXPECT_EQ(stream.size(), 4096);
  EXPECT_TRUE(holdsPattern(stream.buffer(), 300));
}

TEST(MemoryStreamGrowth, AWriteBeyond4096IsRefusedWholeAndNothingWrittenIsLost) {
  MemoryStream stream;
  writePattern(stream, 4094);

  EXPECT_FALSE(stream.writeU32(0xFFFFFFFF));  // two bytes would fit, four do not
  EXPECT_EQ(stream.writePosition(), 4094);
  EXPECT_EQ(stream.size(), 4096);
  EXPECT_TRUE(stream.writeU16(0xFFFF));  // exactly to the limit
  EXPECT_FALSE(stream.writeU8(0));
  EXPECT_EQ(stream.writePosition(), 4096);
  EXPECT_TRUE(holdsPattern(stream.buffer(), 4094));

  std::vector<std::uint8_t> back(4094);
  ASSERT_TRUE(stream.readBytes(back.data(), back.size()));
  EXPECT_TRUE(holdsPattern(back.data(), back.size()));

  // Too large from the start: refused, and the stream is as it was.
  MemoryStream small;
  ASSERT_TRUE(small.writeU8(patternByte(0)));
  std::vector<std::uint8_t> tooMuch(5000, 0xEE);
  EXPECT_FALSE(small.writeBytes(tooMuch.data(), tooMuch.size()));
  EXPECT_EQ(small.writePosition(), 1);
  EXPECT_EQ(small.size(), 256);
  EXPECT_EQ(small.buffer()[0], patternByte(0));
}

// The old buffer goes back to the heap during this write; the bytes must come from the new one.
TEST(MemoryStreamGrowth, CopyingFromItsOwnBufferSurvivesTheGrowthItCauses) {
  MemoryStream stream;
  writePattern(stream, 200);
  ASSERT_EQ(stream.size(), 256);
  // The source is the stream's 256-byte buffer, which this very write replaces.
  ASSERT_TRUE(stream.writeBytes(stream.buffer(), 200));
  EXPECT_EQ(stream.size(), 4096);
  EXPECT_TRUE(holdsPattern(stream.buffer(), 200));
  EXPECT_TRUE(holdsPattern(stream.buffer() + 200, 200));
}

TEST(MemoryStreamGrowth, ResizeKeepsContentAndPositions) {
  MemoryStream stream;
  writePattern(stream, 10);
  std::uint8_t first = 0;
  ASSERT_TRUE(stream.readU8(first));

  EXPECT_TRUE(stream.resize(100));  // already large enough: nothing changes
  EXPECT_EQ(stream.size(), 256);
  EXPECT_TRUE(stream.resize(10000));  // an explicit size may exceed the growth limit
  EXPECT_EQ(stream.size(), 10000);
  EXPECT_EQ(stream.writePosition(), 10);
  EXPECT_EQ(stream.readPosition(), 1);
  EXPECT_TRUE(holdsPattern(stream.buffer(), 10));

  EXPECT_FALSE(stream.resize(std::size_t{1} << 40));
  EXPECT_EQ(stream.size(), 10000);
}

// --- a caller's buffer -------------------------------------------------------------------------

TEST(DataStreamCallerBuffer, WritesLandInTheCallersBytesAndStopAtItsEnd) {
  std::uint8_t bytes[6] = {};
  MemoryStream stream;
  ASSERT_TRUE(stream.setBuffer(bytes, 5));
  EXPECT_FALSE(stream.ownsBuffer());
  EXPECT_TRUE(stream.writeU32(0x44332211));
  // A caller's buffer is not grown behind the caller's back.
  EXPECT_FALSE(stream.writeU16(0xFFFF));
  EXPECT_TRUE(stream.writeU8(0x55));
  EXPECT_FALSE(stream.writeU8(0x66));
  const std::uint8_t expected[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x00};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
  EXPECT_EQ(stream.buffer(), bytes);
}

TEST(DataStreamCallerBuffer, ReadsTakeTheCallersWholeBuffer) {
  const std::uint8_t record[] = {0x34, 0x12, 0x01, 0x78, 0x56, 0x34, 0x12};
  std::uint8_t copy[sizeof record];
  std::memcpy(copy, record, sizeof record);
  DataStream stream;
  ASSERT_TRUE(stream.setBuffer(copy, sizeof copy));
  std::uint16_t id = 0;
  bool enabled = false;
  std::uint32_t value = 0;
  EXPECT_TRUE(stream.readU16(id) && stream.readBool(enabled) && stream.readU32(value));
  EXPECT_EQ(id, 0x1234);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_FALSE(stream.readU8(copy[0]));
}

TEST(DataStreamCallerBuffer, PositionsStartAtZeroOnlyForAStreamWithoutABuffer) {
  std::uint8_t first[8] = {};
  std::uint8_t second[8] = {};
  MemoryStream stream;
  ASSERT_TRUE(stream.writeU16(1));  // owns a buffer now
  ASSERT_TRUE(stream.setBuffer(first, 8));
  EXPECT_FALSE(stream.ownsBuffer());
  EXPECT_EQ(stream.writePosition(), 2);
  ASSERT_TRUE(stream.writeU8(0xAB));
  EXPECT_EQ(first[2], 0xAB);

  ASSERT_TRUE(stream.setBuffer(second, 8));
  ASSERT_TRUE(stream.writeU8(0xCD));
  EXPECT_EQ(second[3], 0xCD);

  // A position left beyond a smaller buffer refuses safely.
  ASSERT_TRUE(stream.setBuffer(second, 2));
  EXPECT_FALSE(stream.writeU8(0xEF));
  std::uint32_t value = 0;
  EXPECT_FALSE(stream.readU32(value));

  DataStream fresh;
  ASSERT_TRUE(fresh.setBuffer(first, 8));
  EXPECT_EQ(fresh.writePosition(), 0);
  EXPECT_EQ(fresh.readPosition(), 0);
}

TEST(DataStreamCallerBuffer, UnsoundBuffersAreRefusedAndChangeNothing) {
  std::uint8_t bytes[4] = {};
  MemoryStream stream;
  ASSERT_TRUE(stream.writeU16(0x0201));
  std::uint8_t* own = stream.buffer();

  EXPECT_FALSE(stream.setBuffer(bytes, -1));
  EXPECT_FALSE(stream.setBuffer(nullptr, 4));
  // Releasing the stream's own buffer would free the bytes it was just given.
  EXPECT_FALSE(stream.setBuffer(own + 1, 10));
  EXPECT_TRUE(stream.ownsBuffer());
  EXPECT_EQ(stream.buffer(), own);
  std::uint16_t value = 0;
  EXPECT_TRUE(stream.readU16(value));
  EXPECT_EQ(value, 0x0201);

  // Dropping the buffer entirely is allowed; the stream then starts over and grows afresh.
  EXPECT_TRUE(stream.setBuffer(nullptr, 0));
  EXPECT_FALSE(stream.ownsBuffer());
  EXPECT_EQ(stream.writePosition(), 0);
  EXPECT_EQ(stream.readPosition(), 0);
  EXPECT_TRUE(stream.writeU8(1));
  EXPECT_EQ(stream.size(), 256);
  EXPECT_EQ(stream.writePosition(), 1);
}

// --- the device heap -----------------------------------------------------------------------------

TEST(DataStreamHeap, StreamsGiveBackEveryByteOfTheDeviceHeap) {
  const std::int32_t before = deviceHeap().bytesInUse();
  {
    MemoryStream onStack;
    writePattern(onStack, 300);
    MemoryStream resized;
    ASSERT_TRUE(resized.resize(10000));
    EXPECT_GT(deviceHeap().bytesInUse(), before);
  }
  EXPECT_EQ(deviceHeap().bytesInUse(), before);

  // A stream object itself lives in the device heap, and deleting it through its base frees its
  // buffer as well.
  DataStream* inHeap = new MemoryStream;
  ASSERT_NE(inHeap, nullptr);
  EXPECT_TRUE(deviceHeap().contains(inHeap));
  writePattern(*inHeap, 300);
  delete inHeap;
  EXPECT_EQ(deviceHeap().bytesInUse(), before);
}

TEST(DataStreamHeap, AnExhaustedHeapRefusesTheWriteAndKeepsWhatWasWritten) {
  MemoryStream stream;
  writePattern(stream, 100);
  MemoryStream empty;
  {
    test::ExhaustedHeap full;
    EXPECT_FALSE(stream.writeBytes(stream.buffer(), 200));  // would need the 4096-byte buffer
    EXPECT_EQ(stream.size(), 256);
    EXPECT_EQ(stream.writePosition(), 100);
    EXPECT_TRUE(holdsPattern(stream.buffer(), 100));
    EXPECT_TRUE(stream.writeU8(patternByte(100)));  // the buffer it has still serves

    EXPECT_FALSE(empty.writeU8(1));
    EXPECT_EQ(empty.buffer(), nullptr);
    EXPECT_FALSE(empty.resize(16));
  }
  EXPECT_TRUE(empty.writeU8(1));
  EXPECT_TRUE(holdsPattern(stream.buffer(), 101));
}

}  // namespace
}  // namespace r50

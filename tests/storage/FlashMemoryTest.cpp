// The flash driver over a flash file: byte-addressed reads and writes, sector erase, and nothing
// ever read or written outside the 32768 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/platform/MemoryFlashFile.h"
#include "storage/FlashMemory.h"

namespace r50 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::MemoryFlashFile;

Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  // The value depends only on `i`, so `pattern(100)[99]` equals byte 99 of any longer pattern, and
  // neighbouring bytes differ (byte 99 is 694 mod 256 = 182).
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

Bytes readBack(FlashMemory& flash, std::uint32_t address, std::size_t length) {
  // The buffer starts at 0, so any 0xFF in the result came from the driver.
  Bytes bytes(length, 0x00);
  flash.read(address, bytes.data(), length);
  return bytes;
}

TEST(FlashMemory, WritesReadBackWhateverWasThere) {
  MemoryFlashFile file(pattern(32768));
  FlashMemory flash;
  ASSERT_TRUE(flash.open(&file));
  const Bytes ten = {0, 0xFF, 1, 2, 3, 0x80, 0x7F, 9, 10, 11};
  ASSERT_TRUE(flash.write(100, ten.data(), ten.size()));
  EXPECT_EQ(readBack(flash, 100, 10), ten);
  // The bytes just before and just after the written range keep their pattern values.
  EXPECT_EQ(readBack(flash, 99, 1), Bytes{pattern(100)[99]});
  EXPECT_EQ(readBack(flash, 110, 1), Bytes{pattern(111)[110]});
}

TEST(FlashMemory, EraseSetsOneWholeSector) {
  MemoryFlashFile file(pattern(32768));
  FlashMemory flash;
  ASSERT_TRUE(flash.open(&file));
  ASSERT_TRUE(flash.eraseSector(16384));
  // An erase covers one 4096-byte sector: 16384 clears 16384..20479, and 4123 clears 4096..8191.
  ASSERT_TRUE(flash.eraseSector(4096 + 123)) << "an address inside a sector erases that sector";
  const Bytes original = pattern(32768);
  const Bytes& now = file.bytes();
  for (std::size_t i = 0; i < now.size(); ++i) {
    const bool erased = (i >= 16384 && i < 20480) || (i >= 4096 && i < 8192);
    ASSERT_EQ(now[i], erased ? 0xFF : original[i]) << "byte " << i;
  }
}

TEST(FlashMemory, NothingOutsideTheFlashIsReadOrWritten) {
  Bytes longer = pattern(40000);
  MemoryFlashFile file(longer);
  FlashMemory flash;
  ASSERT_TRUE(flash.open(&file));
  Bytes expected(longer.begin() + 32760, longer.begin() + 32768);
  expected.resize(16, 0xFF);
  // Reading 32760..32775 returns 8 file bytes, then 8 bytes of 0xFF, even though the file still
  // holds data there.
  EXPECT_EQ(readBack(flash, 32760, 16), expected) << "the part beyond the flash reads erased";
  EXPECT_EQ(readBack(flash, 40000, 4), Bytes(4, 0xFF));

  const Bytes bytes(16, 0x00);
  EXPECT_FALSE(flash.write(32760, bytes.data(), bytes.size()));
  // A write that crosses byte 32768, or an address range that would run past 2^32, is refused as a
  // whole.
  EXPECT_FALSE(flash.write(0xFFFFFFF0u, bytes.data(), bytes.size()));
  EXPECT_FALSE(flash.eraseSector(32768));
  EXPECT_EQ(file.bytes(), longer) << "a refused write stores nothing";
  // 32752 + 16 ends exactly at 32768, so the write is accepted.
  EXPECT_TRUE(flash.write(32752, bytes.data(), bytes.size())) << "up to the last byte";
}

TEST(FlashMemory, WhatTheFileLacksReadsAsErased) {
  const Bytes hundred = pattern(100);
  MemoryFlashFile shortFile(hundred);
  FlashMemory flash;
  ASSERT_TRUE(flash.open(&shortFile));
  Bytes expected(hundred.begin() + 90, hundred.end());
  expected.resize(20, 0xFF);
  // Reading 90..109 from a 100-byte file returns 10 file bytes followed by 10 bytes of 0xFF.
  EXPECT_EQ(readBack(flash, 90, 20), expected);

  MemoryFlashFile unusable;
  unusable.setOpenable(false);
  FlashMemory none;
  EXPECT_FALSE(none.open(&unusable));
  EXPECT_FALSE(none.open(nullptr));
  // Without an open file, reads still give erased bytes, while writes and flushes fail.
  EXPECT_EQ(readBack(none, 0, 8), Bytes(8, 0xFF));
  EXPECT_FALSE(none.write(0, expected.data(), 1));
  EXPECT_FALSE(none.flush());
}

}  // namespace
}  // namespace r50

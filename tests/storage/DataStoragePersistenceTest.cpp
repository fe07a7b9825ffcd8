// The settings store in the flash: the two checksummed banks, loading with fallback, saving in
// an order that survives a power loss at any byte, and flash files that are missing, short, long
// or refuse writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Checksums.h"
#include "foundation/DeviceHeap.h"
#include "host/platform/MemoryFlashFile.h"
#include "storage/DataStorage.h"
#include "tests/support/RealisticSettings.h"

namespace r50 {
namespace {

using platform::MemoryFlashFile;
using test::fillRealisticStore;
using test::imageOf;
using Bytes = std::vector<std::uint8_t>;
using Loaded = DataStorage::LoadedBank;

constexpr std::size_t kBank = DataStorage::kBankBytes;


// The flash bytes after saving `ds` into an erased flash.
Bytes savedFlash(DataStorage& ds) {
  MemoryFlashFile file;
  EXPECT_TRUE(ds.useFlash(&file));
  EXPECT_EQ(ds.save(), StorageOk);
  return file.bytes();
}

// A bank holding `image` with its checksum.
void putBank(Bytes& flash, std::size_t bank, const Bytes& image) {
  const std::uint32_t checksum = ~byteSum(image.data(), static_cast<std::int32_t>(image.size()));
  for (int i = 0; i < 4; ++i) flash[bank + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(checksum >> (8 * i));
  std::memcpy(flash.data() + bank + 4, image.data(), image.size());
}

std::string record(const DataStorage& ds, int id, int slot = 0) {
  SharedArray<std::uint8_t> out;
  if (ds.read(id, slot, out) != StorageOk) return "absent";
  return std::string(out.begin(), out.end());
}

TEST(DataStoragePersistence, AFreshFlashGivesAnEmptyStoreAndASaveTwoIdenticalValidBanks) {
  MemoryFlashFile file;
  DataStorage ds;
  EXPECT_EQ(ds.load(&file), Loaded::None);
  EXPECT_EQ(ds.groupCount(), 0);
  EXPECT_EQ(ds.imageSize(), 6u);

  fillRealisticStore(ds);
  ASSERT_EQ(ds.save(), StorageOk);
  const Bytes& flash = file.bytes();
  ASSERT_EQ(flash.size(), 32768u);
  EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + kBank, flash.begin() + kBank));
  const std::uint32_t checksum = flash[0] | flash[1] << 8 | flash[2] << 16 | static_cast<std::uint32_t>(flash[3]) << 24;
  EXPECT_EQ(checksum, ~byteSum(flash.data() + 4, DataStorage::kImageBytes));
  // The image starts with the group count and the current group, little-endian.
  EXPECT_EQ((Bytes{flash.begin() + 4, flash.begin() + 10}), (Bytes{4, 0, 3, 0, 0, 0}));
  // Past the image the bank is as the erase left it.
  EXPECT_EQ(flash[4 + ds.imageSize()], 0xFF);
  EXPECT_EQ(flash[kBank - 1], 0xFF);
}

TEST(DataStoragePersistence, ALoadGivesBackTheWholeStore) {
  DataStorage original;
  fillRealisticStore(original);
  // A name in the second glyph set, an empty slot below a stored one, an element with a value.
  String russian;
  russian.append(String(TextCell{1, 0xC0}));
  russian.append(String("-1"));
  ASSERT_EQ(original.setGroupName(4, russian), StorageOk);
  const std::uint8_t tail[] = {9, 8};
  ASSERT_EQ(original.store(120, 3, tail, sizeof tail), StorageOk);
  StorageElement withValue = test::paneElement(0, 8, 7);
  withValue.value = 99;
  ASSERT_EQ(original.addElement(4, 2, withValue), StorageOk);

  MemoryFlashFile file(savedFlash(original));
  DataStorage loaded;
  ASSERT_EQ(loaded.load(&file), Loaded::First);
  EXPECT_EQ(imageOf(loaded), imageOf(original));
  EXPECT_EQ(loaded.imageSize(), original.imageSize());
  EXPECT_EQ(loaded.accountedSize(), original.accountedSize());

  String name;
  ASSERT_EQ(loaded.groupName(4, name), StorageOk);
  EXPECT_TRUE(name == russian);
  EXPECT_EQ(record(loaded, 120, 3), "\x09\x08");
  EXPECT_EQ(record(loaded, 120, 0), "absent");
  StorageElement element;
  ASSERT_EQ(loaded.readElement(4, 2, 0, element), StorageOk);
  EXPECT_EQ(element.value, 0) << "the pane value is not kept in the flash";
  withValue.value = 0;
  EXPECT_EQ(element, withValue);
  EXPECT_EQ(loaded.currentGroup(), 3);
}

// Damage to the flash that a load must survive: which bank it takes, if any.
TEST(DataStoragePersistence, ADamagedBankFallsBackToTheOther) {
  DataStorage original;
  fillRealisticStore(original);
  const Bytes good = savedFlash(original);
  const Bytes goodImage = imageOf(original);

  // A bank whose checksum is right but whose content is not a store.
  Bytes malformed(DataStorage::kImageBytes, 0xFF);
  malformed[0] = 16;  // sixteen groups: one more than there can be
  malformed[1] = 0;

  struct Case {
    const char* name;
    void (*damage)(Bytes& flash, const Bytes& malformedImage);
    Loaded expected;
  } cases[] = {
      {"one byte of bank 0 changed", [](Bytes& f, const Bytes&) { f[4 + 100] ^= 0x01; }, Loaded::Second},
      {"bank 0's checksum changed", [](Bytes& f, const Bytes&) { f[2] ^= 0x80; }, Loaded::Second},
      {"bank 0 erased", [](Bytes& f, const Bytes&) { std::fill(f.begin(), f.begin() + kBank, 0xFF); },
       Loaded::Second},
      {"bank 0 well summed but malformed", [](Bytes& f, const Bytes& m) { putBank(f, 0, m); },
       Loaded::Second},
      {"bank 1 damaged only", [](Bytes& f, const Bytes&) { f[kBank + 4 + 7] ^= 0x10; }, Loaded::First},
      {"both damaged", [](Bytes& f, const Bytes&) {
         f[4 + 7] ^= 0x10;
         f[kBank + 4 + 7] ^= 0x10;
       }, Loaded::None},
      {"all zero", [](Bytes& f, const Bytes&) { std::fill(f.begin(), f.end(), 0); }, Loaded::None},
  };
  for (const Case& c : cases) {
    Bytes flash = good;
    c.damage(flash, malformed);
    MemoryFlashFile file(flash);
    DataStorage ds;
    EXPECT_EQ(ds.load(&file), c.expected) << c.name;
    if (c.expected == Loaded::None) {
      EXPECT_EQ(ds.imageSize(), 6u) << c.name << ": an empty store";
      EXPECT_EQ(ds.groupCount(), 0) << c.name;
    } else {
      EXPECT_EQ(imageOf(ds), goodImage) << c.name << ": the data are unchanged";
    }
  }
}

TEST(DataStoragePersistence, DemoModeKeepsOnlyRecords85And86AtTheNextStart) {
  for (std::uint8_t demo : {0, 1}) {
    DataStorage ds;
    fillRealisticStore(ds);
    ASSERT_EQ(ds.store(85, 0, &demo, 1), StorageOk);
    MemoryFlashFile file(savedFlash(ds));

    DataStorage next;
    ASSERT_EQ(next.load(&file), Loaded::First);
    int kept = 0;
    for (int id = 0; id < DataStorage::kRecordIds; ++id) kept += record(next, id) != "absent" ? 1 : 0;
    if (demo == 0) {
      EXPECT_EQ(kept, 40) << "demo mode off: every record stays";
    } else {
      EXPECT_EQ(kept, 2);
      EXPECT_EQ(record(next, 85), "\x01");
      EXPECT_EQ(record(next, 86), record(ds, 86));
      EXPECT_EQ(next.groupCount(), 4) << "the page configuration stays";
    }
  }
}

TEST(DataStoragePersistence, ShortAndLongFlashFiles) {
  DataStorage original;
  fillRealisticStore(original);
  const Bytes good = savedFlash(original);

  // Only bank 0, or only part of it: what the file lacks reads as erased.
  for (std::size_t size : {kBank, std::size_t{4 + 6 + 100}, std::size_t{0}}) {
    MemoryFlashFile file(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
    DataStorage ds;
    EXPECT_EQ(ds.load(&file), size == kBank ? Loaded::First : Loaded::None) << size;
    // A save makes the file whole.
    ASSERT_EQ(ds.save(), StorageOk);
    EXPECT_EQ(file.bytes().size(), 32768u);
    DataStorage again;
    EXPECT_EQ(again.load(&file), Loaded::First);
  }

  // A longer file: nothing beyond the flash is read or written.
  Bytes longer = good;
  longer.resize(40000, 0x5A);
  MemoryFlashFile file(longer);
  DataStorage ds;
  ASSERT_EQ(ds.load(&file), Loaded::First);
  ASSERT_EQ(ds.store(1, 0, reinterpret_cast<const std::uint8_t*>("new"), 3), StorageOk);
  ASSERT_EQ(ds.save(), StorageOk);
  ASSERT_EQ(file.bytes().size(), 40000u);
  EXPECT_EQ(Bytes(file.bytes().begin() + 32768, file.bytes().end()), Bytes(40000 - 32768, 0x5A));
}

TEST(DataStoragePersistence, ABankFilledToItsLastByteReadsNothingBeyondIt) {
  DataStorage ds;
  const std::size_t length = DataStorage::kImageBytes - 6 - 8;
  ASSERT_EQ(ds.store(0, 0, Bytes(length, 0x11).data(), length), StorageOk);
  ASSERT_EQ(ds.imageSize(), DataStorage::kImageBytes);
  Bytes flash = savedFlash(ds);
  // Bank 1 begins like a record header: {id 5, slot 0, length 3} "abc". It is not part of bank 0.
  const Bytes header = {5, 0, 0, 0, 0, 0, 3, 0, 'a', 'b', 'c'};
  std::copy(header.begin(), header.end(), flash.begin() + kBank);

  MemoryFlashFile file(flash);
  DataStorage loaded;
  ASSERT_EQ(loaded.load(&file), Loaded::First);
  EXPECT_EQ(record(loaded, 5), "absent");
  EXPECT_EQ(record(loaded, 0), std::string(length, '\x11'));
}

TEST(DataStoragePersistence, WithoutAUsableFlashTheStoreWorksInMemory) {
  MemoryFlashFile file;
  file.setOpenable(false);
  DataStorage ds;
  EXPECT_EQ(ds.load(&file), Loaded::None);
  fillRealisticStore(ds);
  EXPECT_EQ(record(ds, 1).size(), 8u);
  EXPECT_EQ(ds.save(), StorageNotKept);

  DataStorage noFlash;
  EXPECT_EQ(noFlash.load(nullptr), Loaded::None);
  EXPECT_EQ(noFlash.save(), StorageNotKept);
}

// A flash that stops taking writes part-way: the save stops at once, and the old store is still
// there to load.
TEST(DataStoragePersistence, AFailingWriteNeverCostsBothBanks) {
  DataStorage before;
  fillRealisticStore(before);
  const Bytes old = savedFlash(before);
  DataStorage after;
  fillRealisticStore(after, 1);

  MemoryFlashFile file(old);
  ASSERT_TRUE(after.useFlash(&file));
  file.failWrites(true);
  EXPECT_EQ(after.save(), StorageNotKept);
  EXPECT_EQ(file.bytes(), old) << "the very first write failed: nothing changed";

  // Writes that are lost without an error (a disk that lies) are caught by the read-back before
  // the checksum is written, and the other bank is never touched. With both banks good, bank 1 is
  // written first and bank 0 still holds the old store.
  MemoryFlashFile lossy(old);
  ASSERT_TRUE(after.useFlash(&lossy));
  lossy.cutAfter(kBank + 100);
  EXPECT_EQ(after.save(), StorageNotKept);
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + kBank, lossy.bytes().begin()));
  DataStorage reloaded;
  EXPECT_EQ(reloaded.load(&lossy), Loaded::First);
  EXPECT_EQ(imageOf(reloaded), imageOf(before));
}

// The order of a save on the disk: each bank is erased, flushed, written, flushed and only then
// given its checksum, which is flushed before the next bank is touched.
TEST(DataStoragePersistence, ASaveFlushesEachStepBeforeTheNext) {
  DataStorage ds;
  fillRealisticStore(ds);
  MemoryFlashFile file;
  ASSERT_TRUE(ds.useFlash(&file));
  file.keepLog(true);
  ASSERT_EQ(ds.save(), StorageOk);
  const std::string body = std::to_string(ds.imageSize());
  std::vector<std::string> expected;
  for (std::size_t bank : {std::size_t{0}, kBank}) {
    for (std::size_t sector = 0; sector < kBank; sector += 4096) {
      expected.push_back("w " + std::to_string(bank + sector) + " 4096");
    }
    expected.push_back("flush");
    expected.push_back("w " + std::to_string(bank + 4) + " " + body);
    expected.push_back("flush");
    expected.push_back("w " + std::to_string(bank) + " 4");
    expected.push_back("flush");
  }
  EXPECT_EQ(file.log(), expected);
}

// A power loss at every byte of a save: whatever reached the flash, the next start finds either
// the store the unit was running (the one a load takes from the flash before the save) or the new
// one, complete; never an older one. That holds from two good banks, when an earlier save was cut
// short and only one bank is good, and when it was cut between the banks, so that bank 0 holds
// the store the unit runs and bank 1 the one before it.
TEST(DataStoragePersistence, APowerLossAtAnyByteLeavesTheRunningOrTheNewStore) {
  DataStorage running;
  fillRealisticStore(running);
  const Bytes runningImage = imageOf(running);
  const Bytes bothGood = savedFlash(running);
  DataStorage older;
  fillRealisticStore(older, 2);
  const Bytes olderFlash = savedFlash(older);
  DataStorage after;
  fillRealisticStore(after, 1);
  const Bytes newImage = imageOf(after);
  ASSERT_NE(runningImage, newImage);
  ASSERT_NE(imageOf(older), runningImage);
  ASSERT_NE(imageOf(older), newImage);

  Bytes runningThenOlder = bothGood;
  std::copy(olderFlash.begin() + kBank, olderFlash.end(), runningThenOlder.begin() + kBank);
  struct Start {
    const char* name;
    Bytes flash;
  };
  const auto damaged = [&](std::size_t at) {
    Bytes flash = bothGood;
    flash[at] ^= 0x5A;
    return flash;
  };
  const Start starts[] = {
      {"both banks good", bothGood},
      {"only bank 0 good", damaged(kBank + 10)},
      {"only bank 1 good", damaged(10)},
      {"bank 0 the running store, bank 1 an older one", runningThenOlder},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    {
      MemoryFlashFile file(start.flash);
      DataStorage unit;
      ASSERT_NE(unit.load(&file), Loaded::None);
      ASSERT_EQ(imageOf(unit), runningImage) << "the unit runs the store of the last save";
    }

    MemoryFlashFile whole(start.flash);
    ASSERT_TRUE(after.useFlash(&whole));
    ASSERT_EQ(after.save(), StorageOk);
    const std::size_t total = whole.bytesWritten();
    ASSERT_GT(total, 2 * kBank);

    std::size_t runningLoads = 0, newLoads = 0;
    for (std::size_t cut = 0; cut <= total; ++cut) {
      MemoryFlashFile file(start.flash);
      ASSERT_TRUE(after.useFlash(&file));
      file.cutAfter(cut);
      after.save();
      DataStorage next;
      const Loaded bank = next.load(&file);
      ASSERT_NE(bank, Loaded::None) << "cut after " << cut << " bytes";
      const Bytes image = imageOf(next);
      if (image == runningImage) {
        ++runningLoads;
      } else {
        ASSERT_EQ(image, newImage) << "cut after " << cut << " bytes: neither the running nor the new store";
        ++newLoads;
      }
    }
    // Until the first bank written is complete the running store comes back; from then on the new.
    EXPECT_GT(runningLoads, kBank);
    EXPECT_GT(newLoads, kBank);
  }
}

TEST(DataStoragePersistence, LoadAndSaveReturnEveryHeapBlock) {
  const std::int32_t inUse = deviceHeap().bytesInUse();
  {
    DataStorage ds;
    fillRealisticStore(ds);
    MemoryFlashFile file(savedFlash(ds));
    DataStorage loaded;
    loaded.load(&file);
    loaded.save();
    loaded.load(&file);
  }
  EXPECT_EQ(deviceHeap().bytesInUse(), inUse);
}

}  // namespace
}  // namespace r50

/*
 * Loads a flash image into the settings store and checks the result. checkSettingsImage cuts the
 * input to the flash size and runs loadAndCheck on it twice, the second time after fixChecksums
 * has made both banks' checksum words match, so bytes past the checksum reach the parser.
 * realisticFlash makes a seed by saving a filled store to an in-memory flash file.
 */
#include "fuzz/SettingsImageCheck.h"

#include <algorithm>

#include "foundation/Checksums.h"
#include "foundation/DeviceHeap.h"
#include "host/platform/MemoryFlashFile.h"
#include "storage/DataStorage.h"
#include "tests/support/RealisticSettings.h"

namespace r50::fuzz {

namespace {

constexpr std::size_t kFlashBytes = 32768;
constexpr std::size_t kBank = DataStorage::kBankBytes;

const char* loadAndCheck(const std::vector<std::uint8_t>& flash) {
  // Taken before the scope opens, so every object inside it is destroyed before usage is compared
  // again; the early returns inside skip the heap comparison.
  const std::int32_t heapBefore = deviceHeap().bytesInUse();
  {
    platform::MemoryFlashFile file(flash);
    DataStorage ds;
    const DataStorage::LoadedBank bank = ds.load(&file);
    if (ds.imageSize() > DataStorage::kImageBytes) return "the loaded store does not fit a bank";
    if (bank == DataStorage::LoadedBank::None && ds.imageSize() != 6) {
      return "no bank was valid, yet the store is not empty";
    }
    if (bank != DataStorage::LoadedBank::None) {
      std::vector<std::uint8_t> image(DataStorage::kImageBytes);
      if (!ds.writeImage(image.data())) return "the loaded store cannot be written back";
      // What a save would put into a bank must load again, to the very same store.
      DataStorage again;
      if (!again.readImage(image.data())) return "a saved store does not load";
      std::vector<std::uint8_t> second(DataStorage::kImageBytes);
      again.writeImage(second.data());
      if (second != image) return "a saved store loads differently";
    }
  }
  if (deviceHeap().bytesInUse() != heapBefore) return "the store did not give back its heap blocks";
  return nullptr;
}

}  // namespace

void fixChecksums(std::vector<std::uint8_t>& flash) {
  if (flash.size() < kFlashBytes) flash.resize(kFlashBytes, 0xFF);
  // Banks start at offset 0 and kBank; each checksum is the inverted byte sum of the image after
  // the bank's first 4 bytes, stored in those 4 bytes least significant byte first.
  for (std::size_t bank : {std::size_t{0}, kBank}) {
    const std::uint32_t checksum =
        ~byteSum(flash.data() + bank + 4, static_cast<std::int32_t>(DataStorage::kImageBytes));
    for (std::size_t i = 0; i < 4; ++i) flash[bank + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  }
}

const char* checkSettingsImage(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::uint8_t> flash(bytes, bytes + std::min(size, kFlashBytes));
  if (const char* problem = loadAndCheck(flash)) return problem;
  // fixChecksums also pads a short input to full size with 0xFF bytes, so a short input is loaded
  // short the first time and full-size the second.
  fixChecksums(flash);
  return loadAndCheck(flash);
}

std::vector<std::uint8_t> realisticFlash() {
  DataStorage ds;
  test::fillRealisticStore(ds);
  platform::MemoryFlashFile file;
  ds.useFlash(&file);
  ds.save();
  return file.bytes();
}

}  // namespace r50::fuzz

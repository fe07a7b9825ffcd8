#pragma once

// A flash file for a unit in demo mode, for runs of the real program.
#include <fstream>
#include <string>

#include "host/platform/MemoryFlashFile.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50::test {

// Writes a flash file holding only the demo mode record, switched on.
inline void writeDemoFlash(const std::string& path) {
  DataStorage store;
  platform::MemoryFlashFile memory;
  store.useFlash(&memory);
  const std::uint8_t on = 1;
  store.store(SettingsRecord::DemoMode, 0, &on, 1);
  store.save();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(memory.bytes().data()), static_cast<std::streamsize>(memory.bytes().size()));
}

}  // namespace r50::test

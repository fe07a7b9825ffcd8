// The sound a user hears: a headless run of a unit whose flash sets the shallow alarm deeper than
// the demo's bottom records the shallow alarm's tones in its WAV file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/ProgramRun.h"
#include "host/platform/MemoryFlashFile.h"
#include "services/WatcherSettings.h"
#include "storage/DataStorage.h"
#include "tests/services/SoundAnalysis.h"

namespace r50 {
namespace {

TEST(AlarmSoundRun, TheShallowAlarmOfTheDemoBottomIsHeardInTheRecordedSound) {
  char folder[] = "/tmp/r50-alarm-sound-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string flash = std::string(folder) + "/unit.dat";
  const std::string wav = std::string(folder) + "/run.wav";
  {
    // The demo's bottom lies between about 15 and 55 ft: a shallow alarm at 100 ft goes off at
    // the first depth and stays on.
    AlarmSettings settings;
    settings.shallowEnabled = 1;
    settings.shallowDepth = 100.0f;
    std::uint8_t bytes[AlarmSettings::kStoredBytes];
    encode(settings, bytes);
    DataStorage store;
    platform::MemoryFlashFile memory;
    store.useFlash(&memory);
    ASSERT_EQ(store.store(AlarmSettingsRecord, 0, bytes, sizeof bytes), StorageOk);
    ASSERT_EQ(store.save(), StorageOk);
    std::ofstream out(flash, std::ios::binary);
    out.write(reinterpret_cast<const char*>(memory.bytes().data()), static_cast<std::streamsize>(memory.bytes().size()));
  }
  const test::ProgramRun run = test::runProgram("--headless --run-for 20s --wav " + wav + " --flash " + flash);
  ASSERT_EQ(run.status, 0) << run.output;
  std::stringstream content;
  content << std::ifstream(wav, std::ios::binary).rdbuf();
  const std::string file = content.str();
  ASSERT_EQ(file.size(), 44u + 20u * 8000u);
  const auto* samples = reinterpret_cast<const std::uint8_t*>(file.data() + 44);
  const std::size_t count = file.size() - 44;

  // The shallow alarm in beeps: nine rising tones of 128 ms, over and over. Each 64 ms stretch
  // that sounds is dominated by one of them.
  const std::set<int> tones = {256, 323, 384, 512, 645, 767, 1024, 1290, 1534};
  std::set<int> heard;
  std::size_t firstSound = count;
  int sounding = 0;
  constexpr std::size_t kWindow = 512;
  for (std::size_t at = 0; at + kWindow <= count; at += kWindow) {
    bool silent = true;
    for (std::size_t i = at; i < at + kWindow && silent; ++i) silent = samples[i] == 0x80;
    if (silent) continue;
    firstSound = std::min(firstSound, at);
    ++sounding;
    const int strongest = test::strongestFrequency(samples + at, kWindow, 200, 1600);
    for (int tone : tones) {
      if (std::abs(strongest - tone) <= tone / 50 + 8) heard.insert(tone);
    }
  }
  // It starts with the first depth, in the first second, and sounds to the end.
  EXPECT_LT(firstSound, 8000u);
  EXPECT_GT(sounding, static_cast<int>(0.9 * static_cast<double>(count - firstSound) / kWindow));
  EXPECT_EQ(heard, tones);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace r50

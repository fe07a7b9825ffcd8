// Saving the settings store against writing the same 32 KB to a file with plain writes, in the
// same run and on the same disk (a temporary folder).
//
// A save erases and writes each bank, reads it back and writes its checksum, and waits for the
// disk three times per bank (six in all) so that a power loss never costs both banks. Two
// baselines show what that costs: the same bytes written with pwrite and nothing else, and the
// same bytes written and then flushed once.
//
// Prints, after the usual table:
//   ratio settings_save/plain_write_flushed: <save / (write + one fsync)> (target 8.0 or less)
//   ratio settings_save/plain_write: <save / write> (no target: ...)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "host/platform/PosixFlashFile.h"
#include "kernel/KernelLock.h"
#include "storage/DataStorage.h"
#include "tests/support/RealisticSettings.h"

namespace {

constexpr double kTargetFlushedRatio = 8.0;

std::string folder;

std::string pathFor(const char* name) { return folder + "/" + name; }

// The flash bytes of the realistic store, as a save leaves them.
std::vector<std::uint8_t> savedBytes() {
  const std::string path = pathFor("reference.dat");
  {
    r50::platform::PosixFlashFile file(path);
    r50::DataStorage ds;
    r50::test::fillRealisticStore(ds);
    ds.useFlash(&file);
    ds.save();
  }
  std::vector<std::uint8_t> bytes(32768);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    ::close(fd);
  }
  return bytes;
}

void settingsSave(benchmark::State& state) {
  r50::platform::PosixFlashFile file(pathFor("save.dat"));
  r50::DataStorage ds;
  r50::test::fillRealisticStore(ds);
  if (!ds.useFlash(&file)) {
    state.SkipWithError("the flash file cannot be opened");
    return;
  }
  state.counters["image_bytes"] = ds.imageSize();
  for (auto _ : state) {
    if (ds.save() != r50::StorageOk) {
      state.SkipWithError("save failed");
      return;
    }
  }
}

void plainWrite(benchmark::State& state, bool flushed) {
  const std::vector<std::uint8_t> bytes = savedBytes();
  const int fd = ::open(pathFor(flushed ? "plain-flushed.dat" : "plain.dat").c_str(),
                        O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || bytes.empty()) {
    state.SkipWithError("the plain file cannot be written");
    if (fd >= 0) ::close(fd);
    return;
  }
  for (auto _ : state) {
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        (flushed && ::fdatasync(fd) != 0)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  // The flash driver works under the kernel lock, as on a running device.
  r50::kernelLock().enable();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/r50-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  folder = pattern;

  benchmark::RegisterBenchmark("settings_save", settingsSave)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_write_flushed", plainWrite, true)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_write", plainWrite, false)->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  r50::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  reporter.printRatio("settings_save/plain_write_flushed", "settings_save", "plain_write_flushed",
                      kTargetFlushedRatio);
  const double save = reporter.time("settings_save");
  const double plain = reporter.time("plain_write");
  if (save > 0 && plain > 0) {
    std::printf("ratio settings_save/plain_write: %.2f (no target: six waits for the disk against "
                "none)\n", save / plain);
  }
  for (const char* name : {"reference.dat", "save.dat", "plain-flushed.dat", "plain.dat"}) {
    ::unlink(pathFor(name).c_str());
  }
  ::rmdir(folder.c_str());
  return 0;
}

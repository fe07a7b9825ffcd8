// libFuzzer target: the settings store's load fed with arbitrary flash images.
//
// With R50_WRITE_SEED=<file> in the environment, the start writes a flash holding a realistic
// store to <file> first, for use as a seed of the corpus.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/SettingsImageCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seed = std::getenv("R50_WRITE_SEED")) {
    const std::vector<std::uint8_t> flash = r50::fuzz::realisticFlash();
    if (std::FILE* file = std::fopen(seed, "wb")) {
      std::fwrite(flash.data(), 1, flash.size(), file);
      std::fclose(file);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const char* problem = r50::fuzz::checkSettingsImage(data, size)) {
    std::fprintf(stderr, "settings load: %s\n", problem);
    std::abort();
  }
  return 0;
}

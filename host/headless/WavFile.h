#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace r50::host {

// A RIFF WAVE file of unsigned 8-bit mono PCM at 8000 samples a second: the 44-byte header
// (RIFF size 36 + data bytes, a 16-byte fmt chunk, the data chunk) followed by the samples.
std::vector<std::uint8_t> encodeWav(const std::vector<std::uint8_t>& samples);

// Writes it through a new file renamed into place; false with the reason in `error`.
bool writeWav(const std::string& path, const std::vector<std::uint8_t>& samples,
              std::string* error);

}  // namespace r50::host

#include "host/headless/WavFile.h"

#include <cstring>

#include "host/lcd/LcdPng.h"

namespace r50::host {

namespace {

void putU16(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}
void putU32(std::uint8_t* out, std::uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out + 2, v >> 16);
}
void putTag(std::uint8_t* out, const char (&tag)[5]) {
  std::memcpy(out, tag, 4);
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const std::vector<std::uint8_t>& samples) {
  constexpr std::uint32_t kRate = 8000;
  constexpr std::size_t kHeaderBytes = 44;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size());
  // A chunk of odd length is followed by a pad byte, which the RIFF size counts.
  const std::uint32_t pad = dataBytes & 1;
  std::vector<std::uint8_t> out(kHeaderBytes + dataBytes + pad, 0);
  std::uint8_t* h = out.data();
  putTag(h, "RIFF");
  putU32(h + 4, 36 + dataBytes + pad);
  putTag(h + 8, "WAVE");
  putTag(h + 12, "fmt ");
  putU32(h + 16, 16);
  putU16(h + 20, 1);      // PCM
  putU16(h + 22, 1);      // one channel
  putU32(h + 24, kRate);  // samples a second
  putU32(h + 28, kRate);  // bytes a second
  putU16(h + 32, 1);      // block alignment
  putU16(h + 34, 8);      // bits a sample
  putTag(h + 36, "data");
  putU32(h + 40, dataBytes);
  if (dataBytes != 0) std::memcpy(h + kHeaderBytes, samples.data(), dataBytes);
  return out;
}

bool writeWav(const std::string& path, const std::vector<std::uint8_t>& samples,
              std::string* error) {
  return lcd::writeFileBytes(path, encodeWav(samples), error);
}

}  // namespace r50::host

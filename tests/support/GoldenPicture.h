#pragma once

// A picture the LCD image wrote compared exactly with its golden picture: the same size, the same
// palette and the same pixel codes. With R50_UPDATE_GOLDEN set the picture becomes the golden
// picture first (look at it before committing it).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/lcd/PngReading.h"

namespace r50::test {

// Every byte of a file; none when it cannot be read.
inline std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compares `picture` with the golden picture `name` in `goldenDir`; a mismatch names the picture
// to look at.
inline void expectGoldenPicture(const std::string& goldenDir, const std::string& picture, const std::string& name) {
  const std::string golden = goldenDir + "/" + name;
  if (std::getenv("R50_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::copy_file(picture, golden, std::filesystem::copy_options::overwrite_existing);
  }
  const DecodedPng expected = decodePng(readWholeFile(golden));
  const DecodedPng actual = decodePng(readWholeFile(picture));
  ASSERT_TRUE(expected.ok) << golden << ": " << expected.problem;
  ASSERT_TRUE(actual.ok) << picture << ": " << actual.problem;
  EXPECT_EQ(actual.width, expected.width) << name;
  EXPECT_EQ(actual.height, expected.height) << name;
  EXPECT_EQ(actual.palette, expected.palette) << name;
  EXPECT_TRUE(actual.rows == expected.rows) << name << " changed; look at " << picture;
}

}  // namespace r50::test

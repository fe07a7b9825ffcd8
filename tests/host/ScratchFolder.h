/*
 * A gtest fixture giving each test a fresh folder under /tmp, made in SetUp and removed with its
 * contents in TearDown; tests write text files into it and read files back as bytes or decoded
 * PNGs.
 */
#pragma once

// A scratch folder for the files of one test (scripts, screenshots, pictures), removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/lcd/PngReading.h"
#include "tests/support/GoldenPicture.h"

namespace r50::test {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/r50-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // Returns the full path so a test can hand it to the program.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name)) << text;
    return path(name);
  }
  std::vector<std::uint8_t> bytes(const std::string& name) const { return readWholeFile(path(name)); }
  DecodedPng png(const std::string& name) const { return decodePng(bytes(name)); }

  std::string folder_;
};

}  // namespace r50::test

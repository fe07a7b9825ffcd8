#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace r50::lcd {

// A screen checked against the picture a script expects: the LCD frame as it is shown (each
// pixel's colour through the current palette) compared pixel by pixel with a stored 320 x 320
// image of any PNG kind (not interlaced). On a mismatch the screen goes beside the expected image as
// NAME.actual.png and, where the sizes agree, NAME.diff.png: the screen in faded gray with each
// differing pixel in red.
struct ScreenCheck {
  enum class Outcome {
    Matches,
    Differs,     // both pictures there, `differingPixels` of them differ
    NoExpected,  // the expected image is missing, unreadable or of another size
  };
  Outcome outcome = Outcome::Matches;
  int differingPixels = 0;
  // What is wrong, naming the files written for the user to look at; empty when it matches.
  std::string problem;
};

// `pixels`: 51200 bytes of 4-bit pixels (left pixel in the high nibble); `palette`: the 16
// colours 0xAARRGGBB they are shown in.
ScreenCheck checkScreen(const std::uint8_t* pixels, const std::uint32_t* palette, const std::string& expectedFile);

// Stores the screen as the expected image; false with the reason in `error` when it cannot.
bool writeExpected(const std::uint8_t* pixels, const std::uint32_t* palette, const std::string& expectedFile,
                   std::string* error);

// "shots/chart.png" -> "shots/chart.actual.png" and "shots/chart.diff.png".
std::string actualFileFor(const std::string& expectedFile);
std::string diffFileFor(const std::string& expectedFile);

// The diff picture: the screen in faded gray, the pixels marked in `differs` (one flag per
// pixel, row by row) in red; as PNG bytes.
std::vector<std::uint8_t> encodeDiffPng(const std::uint8_t* pixels, const std::uint32_t* palette,
                                        const std::vector<bool>& differs);

}  // namespace r50::lcd

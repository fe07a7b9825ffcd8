#pragma once

#include <cstdint>

namespace r50 {

// How line() draws. Values 5 and above draw as LinePlain.
enum LineStyle : std::int32_t {
  LinePlain = 0,      // one pixel wide
  LineDouble = 1,     // two pixels: the neighbour right (steep) or below (flat)
  LineTriple = 2,     // three pixels: both neighbours across the line
  LineFillRight = 3,  // each row filled from the line to the clip's right edge
  LineFillLeft = 4,   // each row filled from the clip's left edge to the line
};

// How circle() draws. Values outside 1..4 draw as CircleOutline.
enum CircleStyle : std::int32_t {
  CircleOutline = 0,        // one-pixel ring in the pen
  CircleDoubleOutline = 1,  // two-pixel ring in the pen
  CircleDisc = 2,           // disc in the fill colour
  CircleOutlinedDisc = 3,   // disc in the fill colour, ring in the pen
  CircleOutside = 4,        // the clip rectangle outside the circle in the fill colour, ring in the pen
};

// How box() draws. Unlisted values draw as BoxFill.
enum BoxStyle : std::int32_t {
  BoxFill = 0,
  BoxFillAlternate = 1,
  BoxFillAlternate2 = 2,
  BoxRaised = 3,
  BoxRaisedAlternate = 4,
  BoxRaisedAlternate2 = 5,
  BoxSunken = 6,
  BoxSunkenAlternate = 7,
  BoxSunkenAlternate2 = 8,
  BoxSunkenEmpty = 9,
  BoxRaisedEmpty = 10,
  BoxEtched = 11,
  BoxPattern = 12,
  BoxFrame = 13,
  BoxThinRaised = 14,
  BoxThinRaisedAlternate = 15,
  BoxThinRaisedAlternate2 = 16,
  BoxThinSunken = 17,
  BoxThinSunkenAlternate = 18,
  BoxThinSunkenAlternate2 = 19,
  BoxFramedFill = 20,
  BoxSplitHorizontal = 21,
  BoxSplitVertical = 22,
  BoxDoubleBevel = 23,
  BoxDoubleFrame = 24,
  BoxNone = 25,
};
inline constexpr int kBoxStyles = 26;

// Kinds of Surface given at creation.
enum SurfaceKind : std::int32_t {
  SurfaceOwnMemory = 0,
  SurfaceSecondLcdBuffer = 1,  // the LCD has none to give, so the Surface has its own memory
  SurfaceScreen = 3,           // the shared screen buffer
  SurfaceLcdPixels = 4,        // the LCD image's own pixel area
};

}  // namespace r50

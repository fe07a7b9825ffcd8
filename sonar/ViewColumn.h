#pragma once

#include <cstdint>

#include "sonar/ColumnPalette.h"

namespace r50 {

// One processed ping as a chart view receives it: the amplitudes of the whole ping (1280
// samples), where its surface and bottom lie (raw samples; a negative surface row starts in the
// water, a bottom row at or beyond 1280 means no bottom) and whether the water above the bottom is
// blanked for fish symbols.
struct ViewPing {
  const std::uint8_t* amplitudes;
  int surfaceRow;
  int bottomRow;
  bool blankWater;
};

// A row of the raw ping at a column height (integer scaling); a negative row stays negative.
int rowAtHeight(int row, int height);

// The column a view of `height` rows shows for `ping`: the amplitudes shrunk (or stretched) to
// the height with the peak-preserving rule, then coloured at that height with the band widths
// scaled to it. Shrinking first keeps the band along the top of every echo: shrinking colours
// would let the larger colour index win, and band colour 0 always loses. `out` gets `height`
// colour indices; the palette's tables follow `chartLine`. Returns the column's bright count.
std::int32_t makeViewColumn(ColumnPalette& palette, const ViewPing& ping, int height,
                            std::int32_t chartLine, std::int32_t pos, std::uint8_t* out);

}  // namespace r50

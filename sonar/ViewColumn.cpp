/*
 * Builds a chart view's column from one ping. The amplitudes are resampled to the view height
 * first, and then the palette colours them, with the surface and bottom rows rescaled the same
 * way.
 */
#include "sonar/ViewColumn.h"

#include "sonar/ColumnResampler.h"
#include "sonar/SonarBuffers.h"

namespace r50 {

int rowAtHeight(int row, int height) {
  return row < 0 ? -1 : row * height / kRawPingSamples;
}

std::int32_t makeViewColumn(ColumnPalette& palette, const ViewPing& ping, int height,
                            std::int32_t chartLine, std::int32_t pos, std::uint8_t* out) {
  // A height of zero or less leaves `out` untouched and returns 0.
  if (height < 1) return 0;
  resampleColumn(ping.amplitudes, kRawPingSamples, out, height);
  return palette.colour(out, 0, height, rowAtHeight(ping.surfaceRow, height),
                        rowAtHeight(ping.bottomRow, height), ping.blankWater, chartLine, pos,
                        height, true);
}

}  // namespace r50

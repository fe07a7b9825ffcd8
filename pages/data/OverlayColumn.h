#pragma once

#include "graphics/Canvas.h"
#include "pages/data/DataLine.h"
#include "pages/data/OverlaySet.h"

namespace r50 {

class DataStorage;
class EventsPort;

// A column of data lines over a picture: the items of an overlay set in their stored order,
// from (x, y) downwards (or upwards from a bottom anchor), each in its own size.
class OverlayColumn {
 public:
  // The settings every line of the column shares.
  DataLine line;
  // False leaves the depth item out (a second chart beside one that shows it).
  bool withDepth = true;

  // Draws the column and returns the running position after its last line.
  int draw(Canvas& canvas, int x, int y, const OverlaySet& set, const DataSnapshot& values,
           const UnitsRecord& units, int language) const;
};

// The overlays of a chart area: the overlay set of the page being shown (in `store`) with the
// values the event generator keeps, in the chart's text colours with a halo, as a column starting
// 6 pixels inside the area at (left, top). `compact` (a half area) writes short names only for
// the temperatures.
void drawChartOverlays(Canvas& canvas, DataStorage& store, EventsPort& events, int left, int top,
                       bool withDepth, bool compact, int language);

}  // namespace r50

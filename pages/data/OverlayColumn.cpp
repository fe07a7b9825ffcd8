/*
 * Draws an overlay set as a column of data lines, and puts a chart's overlays together from
 * storage. drawChartOverlays reads the current layout's set, the live values and the units. It
 * sets the text and halo colours, then lets OverlayColumn::draw hand each entry to one DataLine
 * that carries the running y.
 */
#include "pages/data/OverlayColumn.h"

#include "graphics/ColourSlot.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

constexpr int kInset = 6;
constexpr ColourId kOverlayText = 2;
constexpr ColourId kOverlayHalo = 5;

}  // namespace

int OverlayColumn::draw(Canvas& canvas, int x, int y, const OverlaySet& set,
                        const DataSnapshot& values, const UnitsRecord& units, int language) const {
  // A copy, so that the live blink phase can be set on a const member's settings.
  DataLine each = line;
  each.blinkOn = values.blinkOn;
  for (const OverlaySet::Entry& entry : set.shown()) {
    // A skipped depth entry takes no room; the following lines move up.
    if (!withDepth && entry.item == ItemDepth) continue;
    each.draw(canvas, x, y, entry, values, units, language);
  }
  return y;
}

void drawChartOverlays(Canvas& canvas, DataStorage& store, EventsPort& events, int left, int top,
                       bool withDepth, bool compact, int language) {
  const OverlaySet set = readOverlaySet(store, currentLayoutNumber(store));
  // An empty set returns before the colours are touched.
  if (set.count == 0) return;
  OverlayColumn column;
  column.withDepth = withDepth;
  column.line.temperatureNamesOnly = compact;
  canvas.setColour(SlotText, kOverlayText);
  canvas.setColour(SlotHalo, kOverlayHalo);
  column.draw(canvas, left + kInset, top + kInset, set, readDataSnapshot(events), readUnitsRecord(store),
              language);
}

}  // namespace r50

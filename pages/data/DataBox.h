#pragma once

#include <cstdint>

#include "graphics/DrawingStyle.h"
#include "graphics/FontTable.h"
#include "pages/data/DataItem.h"
#include "pages/data/UnitsRecord.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"

namespace r50 {

// How a data box draws its item: the box of the value area, the value's font, the font of the
// unit and of the caption.
struct DataBoxStyle {
  BoxStyle valueBox;
  FontId valueFont;
  FontId unitFont;
  FontId captionFont;
};
inline constexpr DataBoxStyle kDataBoxStyle{BoxSunken, 19, 3, 3};

// A data box (WindowIds::FirstDataBox to LastDataBox): a small pane with one measured value of the data items (depth,
// water speed, water distance, water temperature, temperature 2, temperature 3, voltage). Its
// caption, the item's name fitted to the box (a smaller font of the caption's family first, then
// wrapped between words where the box is tall enough), heads it; below, in a sunken area, the value
// in a large font and its unit at the bottom right. A value that is not valid shows its last
// reading only in the blink phase's on half, so it blinks; the distance goes by the speed's
// validity (it is counted from the speed), and the voltage is always shown.
class DataBox final : public FormWindow {
 public:
  static constexpr std::uint32_t kFirstId = WindowIds::FirstDataBox.id;
  static constexpr std::uint32_t kLastId = WindowIds::LastDataBox.id;

  explicit DataBox(const WindowArgs& args);
  // Nothing for an id that is no data box's, or without the settings store and the event
  // generator among the ports.
  static SharedHandle<FormWindow> make(const WindowArgs& args);

  void afterCreate() override;
  void refresh() override;
  void paint() override;
  // Paints the box with these values and this blink phase (paint takes them from the event
  // generator).
  void paintWith(const DataSnapshot& values);

  // ---- State, for tests ----
  const DataItem& item() const { return *item_; }
  const String& caption() const { return caption_; }
  FontId captionFont() const { return captionFont_; }
  const String& unit() const { return unit_; }

 private:
  const DataItem* item_;
  String caption_;
  FontId captionFont_ = kDataBoxStyle.captionFont;
  String unit_;
  UnitsRecord units_;
};

}  // namespace r50

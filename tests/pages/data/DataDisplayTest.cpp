// The data lines of the chart overlays and the data boxes drawn on a screen Surface: an invalid
// value blinks (drawn only in the blink phase's on half, its room kept in the off half), the
// distance box goes by the speed's validity, the voltage box always shows its value, the caption
// of a box is fitted to the box, and the seven boxes in three languages match their picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>

#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsRegistry.h"
#include "pages/data/DataBox.h"
#include "pages/data/DataLine.h"
#include "pages/data/OverlayColumn.h"
#include "host/lcd/LcdImage.h"
#include "storage/DataStorage.h"
#include "tests/pages/DevicePorts.h"
#include "tests/support/GoldenPicture.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/WindowColours.h"
#include "servers/WindowEvent.h"
#include "ui/WindowTable.h"

namespace r50::test {
namespace {

std::string plain(const String& text) {
  std::string out;
  for (const TextCell cell : text.cells()) out += static_cast<char>(cell.code);
  return out;
}

class DataDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataStorage().remove(UnitsRecord::kRecord);
    ASSERT_EQ(graphicsRegistry().createSurface(320, 320, false, SurfaceScreen, screen_), 0u);
    canvas_ = makeShared<Canvas>(screen_, &graphicsRegistry());
    clear();
  }
  void TearDown() override {
    if (box_) box_->deactivate();
    box_.reset();
    dataStorage().remove(UnitsRecord::kRecord);
  }

  void clear() {
    canvas_->setClip(0, 0, 319, 319);
    canvas_->setColour(SlotFill, 0);
    canvas_->box(0, 0, 319, 319, BoxFill);
  }

  // Whether anything but the background was drawn in the rectangle.
  bool drawnIn(int x1, int y1, int x2, int y2) const {
    const std::uint8_t background = screen_->pixel(x1, y1);
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (screen_->pixel(x, y) != background) return true;
      }
    }
    return false;
  }

  DataBox& openBox(std::uint32_t id, std::int16_t width = 90, std::int16_t height = 46,
                   std::int16_t x = 0, std::int16_t y = 0, std::uint32_t language = 0) {
    const WindowArgs args{WindowIdentity{0, 8, id}, WindowPlace{x, y, width, height}, manager_.id(),
                          &lock_, canvas_, &table_, language, devicePorts()};
    box_ = DataBox::make(args);
    table_.registerWindow(*box_);
    box_->dispatch(WindowEvent::Activate);
    return static_cast<DataBox&>(*box_);
  }

  static DataSnapshot snapshot(bool valid, bool blinkOn) {
    DataSnapshot s;
    for (DataValue& v : s.items) v = DataValue{12.5, valid};
    s.secondaryDepth = DataValue{30.0, valid};
    s.blinkOn = blinkOn;
    return s;
  }

  SurfaceHandle screen_;
  SharedHandle<Canvas> canvas_;
  WindowTable table_{dataStorage(), graphicsRegistry()};
  RequestLog manager_;
  Mutex lock_;
  SharedHandle<FormWindow> box_;
};

TEST_F(DataDisplayTest, AnInvalidOverlayValueIsDrawnOnlyInTheBlinkOnPhase) {
  struct Case {
    bool valid;
    bool blinkOn;
    bool drawn;
  };
  const Case cases[] = {
      {true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    for (const DataLine::Direction direction :
         {DataLine::Direction::Down, DataLine::Direction::Up}) {
      clear();
      canvas_->setColour(SlotText, 2);
      canvas_->setColour(SlotHalo, 5);
      DataLine line;
      line.direction = direction;
      line.blinkOn = c.blinkOn;
      const bool down = direction == DataLine::Direction::Down;
      const int start = down ? 20 : 200;
      int y = start;
      line.draw(*canvas_, 20, y, OverlaySet::Entry{2, ItemWaterSpeed}, snapshot(c.valid, c.blinkOn),
                UnitsRecord{}, 0);
      EXPECT_EQ(drawnIn(0, 0, 319, 319), c.drawn) << c.valid << c.blinkOn << down;
      // The line takes its room either way: the large font's ascent and the spacing.
      EXPECT_EQ(y, down ? start + 47 + 6 : start - 6 - 47) << c.valid << c.blinkOn << down;
    }
  }
}

// The rightmost column of anything drawn, or -1.
int rightmost(const SurfaceHandle& screen) {
  const std::uint8_t background = screen->pixel(0, 0);
  for (int x = screen->width() - 1; x >= 0; --x) {
    for (int y = 0; y < screen->height(); ++y) {
      if (screen->pixel(x, y) != background) return x;
    }
  }
  return -1;
}

// The switches of a line: the secondary depth replaces the depth (its validity with it), and a
// column may keep the short names for the temperatures only.
TEST_F(DataDisplayTest, ALineShowsTheSecondaryDepthAndItsShortNamesAsTheColumnAsks) {
  struct Case {
    std::uint16_t item;
    bool secondary;
    bool temperatureNamesOnly;
    bool primaryValid;
    bool secondaryValid;
  };
  // The rightmost column drawn, -1 for nothing.
  auto drawLine = [&](const Case& c) {
    clear();
    canvas_->setColour(SlotText, 2);
    canvas_->setColour(SlotHalo, 5);
    DataLine line;
    line.secondaryDepth = c.secondary;
    line.temperatureNamesOnly = c.temperatureNamesOnly;
    DataSnapshot values = snapshot(c.primaryValid, false);
    values.secondaryDepth.valid = c.secondaryValid;
    int y = 20;
    line.draw(*canvas_, 20, y, OverlaySet::Entry{0, c.item}, values, UnitsRecord{}, 0);
    return rightmost(screen_);
  };
  // Blink off: only a valid value is drawn, so the depth shown tells which one was read.
  EXPECT_EQ(drawLine({ItemDepth, true, false, true, false}), -1);
  EXPECT_GT(drawLine({ItemDepth, true, false, false, true}), 0);
  EXPECT_EQ(drawLine({ItemDepth, false, false, false, true}), -1);
  // The speed loses its short name under the switch; a temperature keeps it.
  EXPECT_LT(drawLine({ItemWaterSpeed, false, true, true, true}),
            drawLine({ItemWaterSpeed, false, false, true, true}));
  EXPECT_EQ(drawLine({ItemTemperature2, false, true, true, true}),
            drawLine({ItemTemperature2, false, false, true, true}));
}

// A column leaves the depth out where it is asked to, and every line follows the one before it.
TEST_F(DataDisplayTest, AColumnStacksItsLinesAndCanLeaveTheDepthOut) {
  OverlaySet set;
  set.add(ItemDepth, 2);
  set.add(ItemWaterTemperature, 0);
  OverlayColumn column;
  EXPECT_EQ(column.draw(*canvas_, 10, 10, set, snapshot(true, true), UnitsRecord{}, 0),
            10 + 47 + 6 + 15 + 6);
  column.withDepth = false;
  clear();
  EXPECT_EQ(column.draw(*canvas_, 10, 10, set, snapshot(true, true), UnitsRecord{}, 0),
            10 + 15 + 6);
  // The temperature alone starts at the top of the column.
  EXPECT_TRUE(drawnIn(0, 10, 319, 10 + 15));
  EXPECT_FALSE(drawnIn(0, 10 + 15 + 4, 319, 319));
}

TEST_F(DataDisplayTest, DataBoxesBlinkTheirInvalidValues) {
  struct Case {
    std::uint32_t box;
    bool valid;  // all items but the speed
    bool speedValid;
    bool blinkOn;
    bool drawn;
  };
  const Case cases[] = {
      {2000, true, true, false, true},
      {2000, false, true, true, true},
      {2000, false, true, false, false},
      {2001, true, false, false, false},
      {2003, false, true, false, false},
      {2005, true, false, false, true},
      // The distance goes by the speed: counted from an invalid speed it blinks, whatever it is.
      {2002, true, false, false, false},
      {2002, true, false, true, true},
      {2002, false, true, false, true},
      // The voltage is always shown.
      {2006, false, false, false, true},
  };
  for (const Case& c : cases) {
    clear();
    DataBox& box = openBox(c.box);
    DataSnapshot values = snapshot(c.valid, c.blinkOn);
    values.items[ItemWaterSpeed].valid = c.speedValid;
    box.paintWith(values);
    // The value sits in the sunken area under the caption, left of the unit.
    EXPECT_EQ(drawnIn(6, 20, 60, 40), c.drawn)
        << c.box << " valid " << c.valid << " speed " << c.speedValid << " blink " << c.blinkOn;
    // The unit is there in both phases.
    EXPECT_TRUE(drawnIn(62, 20, 85, 40)) << c.box;
    box_->deactivate();
  }
}

TEST_F(DataDisplayTest, ABoxTakesItsItemCaptionAndUnits) {
  struct Case {
    std::uint32_t box;
    std::vector<std::uint16_t> units;  // speed and distance, -, -, temperature, depth
    const char* caption;
    FontId captionFont;
    const char* unit;
  };
  const Case cases[] = {
      {2000, {0, 0, 0, 0, 1}, "Depth", 3, "fa"},
      {2001, {2, 0, 0, 0, 0}, "Water Speed", 3, "kph"},
      {2002, {1, 0, 0, 0, 0}, "Water Distance", 3, "nm"},
      // Too wide for the caption font: the next smaller font of its family.
      {2003, {0, 0, 0, 1, 0}, "Water Temperature", 2, "C"},
      {2004, {0, 0, 0, 0, 0}, "Temperature 2", 3, "F"},
      {2006, {2, 0, 0, 1, 2}, "Voltage", 3, "V"},
  };
  for (const Case& c : cases) {
    std::uint8_t bytes[32] = {};
    for (std::size_t i = 0; i < c.units.size(); ++i)
      bytes[2 * i] = static_cast<std::uint8_t>(c.units[i]);
    dataStorage().store(UnitsRecord::kRecord, 0, bytes, sizeof bytes);
    DataBox& box = openBox(c.box);
    EXPECT_EQ(plain(box.caption()), c.caption) << c.box;
    EXPECT_EQ(box.captionFont(), c.captionFont) << c.box;
    EXPECT_EQ(plain(box.unit()), c.unit) << c.box;
    box_->deactivate();
  }
  // A box too narrow for its caption but tall enough wraps it between words, in the largest font
  // of the family that fits.
  DataBox& narrow = openBox(2003, 70, 70);
  EXPECT_EQ(plain(narrow.caption()), "Water\nTemperature");
  EXPECT_EQ(narrow.captionFont(), 3);
}

// The seven boxes in English, Russian and German, in metric units and degrees Celsius, with the
// invalid values (speed, temperature 3) in the blink phase's on half. Compared exactly with
// tests/pages/golden/data_boxes.png (R50_UPDATE_GOLDEN=1 writes it again; look before committing).
TEST_F(DataDisplayTest, TheSevenBoxesInThreeLanguagesMatchTheirPicture) {
  const std::uint8_t units[32] = {2, 0, 0, 0, 0, 0, 1, 0, 2, 0, 1, 0};
  dataStorage().store(UnitsRecord::kRecord, 0, units, sizeof units);
  DataSnapshot values;
  values.items[ItemDepth] = DataValue{42.5, true};
  values.items[ItemWaterSpeed] = DataValue{3.2, false};
  values.items[ItemWaterTemperature] = DataValue{18.5, true};
  values.items[ItemTemperature2] = DataValue{-1.25, true};
  values.items[ItemTemperature3] = DataValue{22.0, false};
  values.items[ItemWaterDistance] = DataValue{12.345, true};
  values.items[ItemVoltage] = DataValue{13.84, true};
  values.blinkOn = true;
  const std::uint32_t languages[] = {0, 7, 2};
  for (int column = 0; column < 3; ++column) {
    for (std::uint32_t id = DataBox::kFirstId; id <= DataBox::kLastId; ++id) {
      const auto row = static_cast<std::int16_t>(id - DataBox::kFirstId);
      DataBox& box = openBox(id, 90, 45, static_cast<std::int16_t>(column * 105),
                             static_cast<std::int16_t>(row * 45), languages[column]);
      // The colours a paint event sets up, then the values of this picture.
      applyWindowColours(*canvas_);
      box.paintWith(values);
      box_->deactivate();
    }
  }
  lcd::LcdImage lcd;
  lcd.setBacklight(1);
  lcd.present(screen_->pixels().bytes());
  const std::string path = ::testing::TempDir() + "/data_boxes.png";
  std::string error;
  ASSERT_TRUE(lcd.writePng(path, &error)) << error;
  std::printf("data boxes: %s\n", path.c_str());
  expectGoldenPicture(R50_PAGES_GOLDEN_DIR, path, "data_boxes.png");
}

TEST_F(DataDisplayTest, OnlyTheSevenDataBoxesAreMade) {
  for (std::uint32_t id : {1999u, 2007u}) {
    const WindowArgs args{WindowIdentity{0, 8, id},
                          WindowPlace{0, 0, 90, 46},
                          manager_.id(),
                          &lock_,
                          canvas_,
                          &table_,
                          0, devicePorts()};
    EXPECT_FALSE(DataBox::make(args)) << id;
  }
}

}  // namespace
}  // namespace r50::test

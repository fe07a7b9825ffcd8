/*
 * Builds the unit's built-in configuration as constant tables: six pages, each listing its group,
 * mode, optional name string, a number and its panes, plus two menus listing menu items by id.
 * unitDefaultConfiguration returns the single instance.
 */
#include "unit/DefaultConfiguration.h"

#include <array>

#include "graphics/strings/LanguageStrings.h"
#include "pages/chart/ChartPage.h"
#include "pages/chart/DepthBox.h"
#include "pages/data/DataItem.h"
#include "servers/ModeIds.h"
#include "servers/WindowIds.h"

namespace r50 {

namespace {

// The flasher page, which is not built yet.
constexpr std::uint32_t kFlasherId = 1006;

// A page pane is a Page window of the toolkit group with its position and size in pixels. The last
// field is 0 for every pane built here.
constexpr PaneRecord pane(std::uint32_t id, std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h) {
  return PaneRecord{WindowIdentity{WindowCategory::Page, kToolkitGroup, id}, x, y, w, h, 0};
}
// A menu entry names only a menu item, and its position and size stay 0.
constexpr PaneRecord menuEntry(std::uint32_t id) {
  return PaneRecord{WindowIdentity{WindowCategory::MenuItem, kToolkitGroup, id}, 0, 0, 0, 0, 0};
}

// Each single-pane page covers the whole 320 by 320 area.
constexpr PaneRecord kFactoryTestPanes[] = {pane(WindowIds::FactoryTestSequencer.id, 0, 0, 320, 320)};
constexpr PaneRecord kSoftwareUpdatePanes[] = {pane(WindowIds::SoftwareUpdate.id, 0, 0, 320, 320)};
constexpr PaneRecord kFullChartPanes[] = {pane(ChartPage::kFullChartId, 0, 0, 320, 320)};
constexpr PaneRecord kSplitZoomPanes[] = {pane(ChartPage::kZoomAndRangeId, 0, 0, 320, 320)};
// The data boxes stack in a 90-pixel column whose heights 92+46+46+46+45+45 sum to 320. The chart
// fills the remaining 230 pixels to the right.
constexpr PaneRecord kDigitalDataPanes[] = {
    pane(DepthBox::kIdentity.id, 0, 0, 90, 92),   pane(WaterSpeedBoxId, 0, 92, 90, 46),
    pane(WaterDistanceBoxId, 0, 138, 90, 46),     pane(WaterTemperatureBoxId, 0, 184, 90, 46),
    pane(Temperature2BoxId, 0, 230, 90, 45),      pane(VoltageBoxId, 0, 275, 90, 45),
    pane(ChartPage::kDataChartId, 90, 0, 230, 320),
};
// The narrow chart takes the left 106 pixels and the flasher pane the remaining 214, which
// together make 320.
constexpr PaneRecord kGlowplotPanes[] = {pane(kFlasherId, 106, 0, 214, 320),
                                         pane(ChartPage::kNarrowChartId, 0, 0, 106, 320)};

const std::array<DefaultPage, 6> kPages = {{
    {kFactoryTestGroup, ModeIds::FactoryTestPage, nullptr, 0, kFactoryTestPanes},
    {kSoftwareUpdateGroup, ModeIds::SoftwareUpdatePage, nullptr, 0, kSoftwareUpdatePanes},
    {kSonarModeGroup, ModeIds::SonarFullChartPage, &strings::kFullSonarChart, 10, kFullChartPanes},
    {kSonarModeGroup, 1, &strings::kSplitZoomSonarChart, 20, kSplitZoomPanes},
    {kSonarModeGroup, 3, &strings::kDigitalData, 40, kDigitalDataPanes},
    {kSonarModeGroup, kGlowplotPage, &strings::kGlowplot, 50, kGlowplotPanes},
}};

// Menu 1: Screen, Sounds, Sonar Alarms, Units of Measure, Set Keel Offset, Calibrate Water
// Speed, Reset Water Distance, Sonar Simulator, Reset Options, Popup Help, Set Language,
// Software Information. Menu 6: the four sonar entries. The entries are menu items, by id.
constexpr PaneRecord kMenu1[] = {menuEntry(2),    menuEntry(3),    menuEntry(1017), menuEntry(1016),
                                 menuEntry(1001), menuEntry(1002), menuEntry(1003), menuEntry(1000),
                                 menuEntry(4),    menuEntry(6),    menuEntry(8),    menuEntry(1)};
// Menu 6 repeats menu 1's four sonar entries (1001, 1002, 1003, 1000) in the same order.
constexpr PaneRecord kMenu6[] = {menuEntry(1001), menuEntry(1002), menuEntry(1003), menuEntry(1000)};

const std::array<DefaultPage, 2> kMenus = {{
    {kMenuGroup, 1, nullptr, 0, kMenu1},
    {kMenuGroup, 6, nullptr, 0, kMenu6},
}};

// kDefaults refers to kPages and kMenus, which are defined earlier in this unit, so they are
// initialised before it.
const DefaultConfiguration kDefaults{kPages, kMenus};

}  // namespace

// Every call returns the same static object.
const DefaultConfiguration& unitDefaultConfiguration() { return kDefaults; }

}  // namespace r50

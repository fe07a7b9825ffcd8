// The mode server's catalogue: its order (keys ascending, the newest first among equal keys), an
// entry added again renamed in place, the widths and heights the pages selector is sized by, and
// the catalogue read from a stored page configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "graphics/TextMeasure.h"
#include "host/lcd/LcdImage.h"
#include "servers/ModeServer.h"
#include "storage/DataStorage.h"
#include "tests/support/RealisticSettings.h"

namespace r50::test {
namespace {

// One step of filling: a mode (page < 0) or a page of a mode.
struct Add {
  std::uint32_t mode;
  std::int32_t page;
  const char* name;
  std::int16_t key;
};

class Catalogue : public ::testing::Test {
 protected:
  void fill(const std::vector<Add>& steps) {
    modes_.resetModes();
    for (const Add& a : steps) {
      if (a.page < 0) {
        modes_.addMode(a.mode, String(a.name), a.key);
      } else {
        modes_.addPage(a.mode, static_cast<std::uint32_t>(a.page), String(a.name), a.key);
      }
    }
  }

  // "id:name[page:name ...]" per mode, in catalogue order, walked with next.
  std::string describe() const {
    std::string out;
    for (auto m = modes_.nextMode(nullptr); m; m = modes_.nextMode(m.get())) {
      if (!out.empty()) out += " ";
      out += std::to_string(m->id) + ":" + latin(m->name) + "[";
      bool first = true;
      for (auto p = modes_.nextPage(*m, nullptr); p; p = modes_.nextPage(*m, p.get())) {
        out += (first ? "" : " ") + std::to_string(p->id) + ":" + latin(p->name);
        first = false;
      }
      out += "]";
    }
    return out;
  }

  static std::string latin(const String& text) {
    std::string out;
    for (TextCell cell : text.cells()) out += static_cast<char>(cell.code);
    return out;
  }

  int nameWidth(const char* name) {
    TextSize size;
    registry_.measureText(11, String(name), size);
    return size.width;
  }

  lcd::LcdImage lcd_;
  GraphicsRegistry registry_{&lcd_};
  ModeServer modes_{&registry_};
};

TEST_F(Catalogue, EntriesAreOrderedByKeyNewestFirstAndAnEntryAddedAgainStaysWhereItWas) {
  struct Case {
    const char* what;
    std::vector<Add> steps;
    const char* expected;
  };
  const Case cases[] = {
      {"modes by key", {{1, -1, "B", 20}, {2, -1, "A", 10}, {3, -1, "C", 30}}, "2:A[] 1:B[] 3:C[]"},
      {"equal keys: the newest first", {{1, -1, "x", 10}, {2, -1, "y", 10}, {3, -1, "z", 10}, {4, -1, "w", 5}},
       "4:w[] 3:z[] 2:y[] 1:x[]"},
      {"a new key goes before the first equal or greater",
       {{1, -1, "a", 10}, {2, -1, "b", 30}, {3, -1, "c", 20}, {4, -1, "d", 30}}, "1:a[] 3:c[] 4:d[] 2:b[]"},
      {"a mode added again is renamed in place, whatever its new key",
       {{1, -1, "Short", 10}, {2, -1, "Other", 20}, {1, -1, "Renamed", 30}}, "1:Renamed[] 2:Other[]"},
      {"pages by key, the newest first, renamed in place",
       {{3, -1, "Sonar", 10}, {3, 5, "p5", 50}, {3, 0, "p0", 10}, {3, 1, "p1", 10}, {3, 0, "zero", 90}},
       "3:Sonar[1:p1 0:zero 5:p5]"},
      {"a page of a missing mode is dropped", {{3, -1, "Sonar", 10}, {4, 0, "lost", 10}, {3, 0, "kept", 10}},
       "3:Sonar[0:kept]"},
      {"a renamed mode keeps its pages", {{3, -1, "Sonar", 10}, {3, 0, "p", 10}, {3, -1, "Echo", 10}},
       "3:Echo[0:p]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill(c.steps);
    EXPECT_EQ(describe(), c.expected);
  }
}

TEST_F(Catalogue, NextAndPreviousEndInNothingSoCallersWrapByAskingAgain) {
  fill({{1, -1, "a", 1}, {2, -1, "b", 2}, {2, 0, "p", 0}, {2, 1, "q", 1}});
  const auto first = modes_.nextMode(nullptr);
  const auto last = modes_.previousMode(nullptr);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->id, 1u);
  EXPECT_EQ(last->id, 2u);
  EXPECT_FALSE(modes_.nextMode(last.get()));
  EXPECT_FALSE(modes_.previousMode(first.get()));
  EXPECT_EQ(modes_.nextPage(*last, nullptr)->id, 0u);
  EXPECT_EQ(modes_.previousPage(*last, nullptr)->id, 1u);
  EXPECT_FALSE(modes_.nextPage(*last, modes_.previousPage(*last, nullptr).get()));
  EXPECT_FALSE(modes_.nextPage(*first, nullptr)) << "a mode without pages";
}

// Tabs are their names plus 18, page rows their names plus 20; the selector is as wide as the
// tab row or the widest page list of a mode with two pages or more, whichever is wider.
TEST_F(Catalogue, WidthsAndHeightsFollowTheNamesAndOnlyModesWithTwoPagesSizeThePageList) {
  fill({{3, -1, "Sonar", 10}, {4, -1, "Log", 20}});
  EXPECT_EQ(modes_.modeCount(), 2);
  EXPECT_EQ(modes_.tabRowWidth(), nameWidth("Sonar") + 18 + nameWidth("Log") + 18);
  EXPECT_EQ(modes_.pageListWidth(), 0);
  EXPECT_EQ(modes_.selectorWidth(), modes_.tabRowWidth());

  const char* wide = "A page name far wider than both tabs";
  modes_.addPage(4, 0, String(wide), 10);
  EXPECT_EQ(modes_.findMode(4)->widestPage, nameWidth(wide) + 20);
  EXPECT_EQ(modes_.pageListWidth(), 0) << "a single page draws no page list";
  EXPECT_EQ(modes_.selectorWidth(), modes_.tabRowWidth());

  modes_.addPage(3, 0, String("Chart"), 10);
  modes_.addPage(3, 1, String("Split Zoom Sonar Chart"), 20);
  EXPECT_EQ(modes_.pageListWidth(), nameWidth("Split Zoom Sonar Chart") + 20);
  EXPECT_EQ(modes_.selectorWidth(), std::max<int>(modes_.tabRowWidth(), modes_.pageListWidth()));
  EXPECT_EQ(modes_.findMode(3)->pageListHeight, 2 * 19);

  // A page renamed to something narrower: the widest is taken again, and the list keeps its
  // height (the page is not a new row).
  modes_.addPage(3, 1, String("Zoom"), 20);
  EXPECT_EQ(modes_.findMode(3)->pageCount, 2);
  EXPECT_EQ(modes_.findMode(3)->pageListHeight, 2 * 19);
  EXPECT_EQ(modes_.pageListWidth(), std::max(nameWidth("Chart"), nameWidth("Zoom")) + 20);

  // A mode renamed: the tab row changes by the difference of the widths only.
  modes_.addMode(3, String("Sonar and Chart"), 10);
  EXPECT_EQ(modes_.modeCount(), 2);
  EXPECT_EQ(modes_.tabRowWidth(), nameWidth("Sonar and Chart") + 18 + nameWidth("Log") + 18);

  modes_.resetModes();
  EXPECT_EQ(modes_.modeCount(), 0);
  EXPECT_EQ(modes_.tabRowWidth(), 0);
  EXPECT_EQ(modes_.pageListWidth(), 0);
  EXPECT_EQ(modes_.selectorWidth(), 0);
  EXPECT_FALSE(modes_.nextMode(nullptr));
}

// A used unit's configuration plus a mode of its own: groups and items marked 0xFFFF (the test
// and update pages, the menus, a page created by adding a pane) stay out; a catalogue loaded
// again is the same, not doubled.
TEST_F(Catalogue, TheCatalogueIsTheStoredModesAndPagesWithoutTheHiddenOnes) {
  DataStorage store;
  fillRealisticStore(store);
  store.setGroupName(9, String("Fishing"));
  store.setGroupAttribute(9, 5);
  store.setItemName(9, 2, String("Shallow"));
  store.setItemAttributeB(9, 2, 7);
  store.addElement(9, 4, paneElement(0, 8, 1001, 0, 0, 320, 320));  // an item no one named
  store.addElement(12, 0, paneElement(0, 8, 1001, 0, 0, 320, 320));  // a group no one named
  for (int pass = 0; pass < 2; ++pass) {
    modes_.loadModes(store, 0);
    EXPECT_EQ(describe(),
              "9:Fishing[2:Shallow] 3:Sonar[0:Full Sonar Chart 1:Split Zoom Sonar Chart 3:Digital Data 5:Glowplot]");
    EXPECT_EQ(modes_.modeCount(), 2);
  }
}

}  // namespace
}  // namespace r50::test

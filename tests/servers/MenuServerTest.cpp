// The menu server: the page's extra menu items in order, and the moving of the border between the
// two panes of a split page (the stored page rewritten, the group manager asked to show it again,
// every refusal leaving the page untouched), and where the resize arrows are drawn.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/MessageQueue.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuServer.h"
#include "servers/PaneElement.h"
#include "storage/DataStorage.h"

namespace r50::test {
namespace {

constexpr int kMode = 3;
constexpr int kPage = 5;

PaneElement pane(std::uint32_t id, int x, int y, int w, int h, std::uint16_t value = 0) {
  PaneElement p;
  p.identity = WindowIdentity{0, 8, id};
  p.x = static_cast<std::uint16_t>(x);
  p.y = static_cast<std::uint16_t>(y);
  p.width = static_cast<std::uint16_t>(w);
  p.height = static_cast<std::uint16_t>(h);
  p.value = value;
  return p;
}

// "id:x,y wxh=value" per pane, in stored order.
std::string describe(const DataStorage& store, int mode = kMode, int page = kPage) {
  std::string out;
  for (int i = 0; i < store.elementCount(mode, page); ++i) {
    StorageElement element;
    store.readElement(mode, page, i, element);
    const PaneElement p = PaneElement::decode(element);
    if (!out.empty()) out += " ";
    out += std::to_string(p.identity.id) + ":" + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
           std::to_string(p.width) + "x" + std::to_string(p.height) + "=" + std::to_string(p.value);
  }
  return out;
}

class MenuServerTest : public ::testing::Test {
 protected:
  // Page (kMode, kPage) with these panes becomes the page shown.
  void showPage(const std::vector<PaneElement>& panes, int mode = kMode, int page = kPage) {
    for (const PaneElement& p : panes) store_.addElement(mode, page, p.encode());
    store_.setItemName(mode, page, String("Glowplot"));
    store_.setItemAttributeA(mode, page, 1);
    store_.setItemAttributeB(mode, page, 50);
    store_.setCurrentGroup(mode);
    store_.setGroupValue(mode, page);
  }

  // The SetLayout requests the manager received, "mode/page" each.
  std::vector<std::string> layouts() {
    std::vector<std::string> out;
    SharedHandle<Message> m;
    while (manager_.get(m) == ResultOk) {
      const auto* layout = dynamic_cast<const SetLayoutMessage*>(m.get());
      out.push_back(layout == nullptr ? "other" : std::to_string(layout->mode) + "/" + std::to_string(layout->page));
    }
    return out;
  }

  DataStorage store_;
  MenuServer menus_{&store_};
  MessageQueue manager_;
};

TEST_F(MenuServerTest, ExtraItemsKeepTheirOrderAndRemoveTakesTheFirstMatch) {
  menus_.addExtraItem({4, 8, 1007}, 200);
  menus_.addExtraItem({4, 8, 12}, 210);
  menus_.addExtraItem({4, 8, 1007}, 200);
  menus_.addExtraItem({4, 8, 7}, 0x7FFF);
  EXPECT_FALSE(menus_.removeExtraItem({4, 8, 12}, 209));  // same item, other tag
  EXPECT_TRUE(menus_.removeExtraItem({4, 8, 1007}, 200));
  std::vector<std::pair<std::uint32_t, std::uint16_t>> items;
  WindowIdentity identity;
  std::uint16_t tag = 0;
  for (int i = 0; menus_.extraItem(i, identity, tag); ++i) items.emplace_back(identity.id, tag);
  EXPECT_EQ(items, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{12, 210}, {1007, 200}, {7, 0x7FFF}}));
  menus_.clearExtraItems();
  EXPECT_EQ(menus_.extraItemCount(), 0);
  EXPECT_FALSE(menus_.extraItem(0, identity, tag));
}

TEST_F(MenuServerTest, ResizeMovesTheBorderWithinTheLimits) {
  struct Case {
    const char* what;
    std::vector<PaneElement> panes;
    int step;
    bool moved;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"left pane 85 wide goes to the limit",
       {pane(1006, 85, 0, 235, 320, 7), pane(1002, 0, 0, 85, 320, 3)},
       -5, true, "1006:80,0 240x320=7 1002:0,0 80x320=3"},
      {"left pane at the limit", {pane(1006, 80, 0, 240, 320), pane(1002, 0, 0, 80, 320)}, -5, false,
       "1006:80,0 240x320=0 1002:0,0 80x320=0"},
      {"right pane grows the other way", {pane(1002, 0, 0, 106, 320), pane(1006, 106, 0, 214, 320)}, +5, true,
       "1002:0,0 111x320=0 1006:111,0 209x320=0"},
      {"right pane at the limit", {pane(1002, 0, 0, 240, 320), pane(1006, 240, 0, 80, 320)}, +5, false,
       "1002:0,0 240x320=0 1006:240,0 80x320=0"},
      {"right pane at the limit may still grow", {pane(1002, 0, 0, 240, 320), pane(1006, 240, 0, 80, 320)}, -5,
       true, "1002:0,0 235x320=0 1006:235,0 85x320=0"},
      {"one pane", {pane(1001, 0, 0, 320, 320)}, -5, false, "1001:0,0 320x320=0"},
      {"three panes",
       {pane(1002, 0, 0, 100, 320), pane(1006, 100, 0, 110, 320), pane(1000, 210, 0, 110, 320)},
       -5, false, "1002:0,0 100x320=0 1006:100,0 110x320=0 1000:210,0 110x320=0"},
      {"no pane at the top left corner", {pane(1002, 0, 10, 100, 310), pane(1006, 100, 0, 220, 320)}, -5, false,
       "1002:0,10 100x310=0 1006:100,0 220x320=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_.removeItem(kMode, kPage);
    showPage(c.panes);
    EXPECT_EQ(menus_.resizePanes(manager_.id(), c.step, 80), c.moved);
    EXPECT_EQ(describe(store_), c.after);
    EXPECT_EQ(layouts(), c.moved ? std::vector<std::string>{"3/5"} : std::vector<std::string>{});
    // The page keeps its selected pane, its name and its order key.
    std::uint16_t selected = 0, order = 0;
    String name;
    store_.itemAttributeA(kMode, kPage, selected);
    store_.itemAttributeB(kMode, kPage, order);
    store_.itemName(kMode, kPage, name);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(order, 50);
    EXPECT_EQ(name, String("Glowplot"));
  }
}

TEST_F(MenuServerTest, ResizeWorksOnThePageShownOnly) {
  showPage({pane(1002, 0, 0, 106, 320), pane(1006, 106, 0, 214, 320)});
  showPage({pane(1001, 0, 0, 320, 320)}, kMode, 0);  // now page 0 is shown
  EXPECT_FALSE(menus_.resizePanes(manager_.id(), -5, 80));
  EXPECT_EQ(describe(store_), "1002:0,0 106x320=0 1006:106,0 214x320=0");
  EXPECT_TRUE(layouts().empty());
}

TEST_F(MenuServerTest, CanResizeOnlyANarrowPaneOfATwoPanePage) {
  struct Case {
    std::vector<PaneElement> panes;
    int width;
    bool can;
  };
  const std::vector<Case> cases = {
      {{pane(1002, 0, 0, 106, 320), pane(1006, 106, 0, 214, 320)}, 106, true},
      {{pane(1002, 0, 0, 106, 320), pane(1006, 106, 0, 214, 320)}, 320, false},
      {{pane(1001, 0, 0, 320, 320)}, 200, false},
      {{pane(1002, 0, 0, 100, 320), pane(1006, 100, 0, 110, 320), pane(1000, 210, 0, 110, 320)}, 110, false},
  };
  for (const Case& c : cases) {
    store_.removeItem(kMode, kPage);
    showPage(c.panes);
    EXPECT_EQ(menus_.canResize(c.width, manager_.id()), c.can) << c.panes.size() << " panes, " << c.width;
  }
}

// The arrows stand 14 pixels each side of the border: a left pane's border is its right column,
// a right pane's its left column. Nothing is drawn unless the pane is active, the mode is on and
// the blink phase is in its on half.
TEST_F(MenuServerTest, ArrowsFlankTheBorderOnlyWhileResizing) {
  SurfaceHandle screen;
  ASSERT_EQ(graphicsRegistry().createSurface(320, 320, false, SurfaceOwnMemory, screen), 0u);
  Canvas canvas(screen, &graphicsRegistry());
  auto clear = [&] {
    canvas.setClip(0, 0, 319, 319);
    canvas.setColourIndex(5, 7);
    canvas.box(0, 0, 319, 319, 0);
  };
  clear();
  const std::uint8_t background = screen->pixel(0, 0);
  auto marked = [&](int x, int y) { return screen->pixel(x, y) != background; };
  struct Case {
    bool active, blink, mode;
    int x, width;
    int border;  // -1: nothing drawn
  };
  const std::vector<Case> cases = {
      {true, true, true, 0, 106, 105},   {true, true, true, 106, 214, 106}, {false, true, true, 0, 106, -1},
      {true, false, true, 0, 106, -1},   {true, true, false, 0, 106, -1},
  };
  for (const Case& c : cases) {
    clear();
    menus_.setPaneResize(c.mode);
    menus_.drawResizeArrows(c.active, c.blink, c.x, 0, c.width, 320, canvas);
    int changed = 0;
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 320; ++x) changed += marked(x, y) ? 1 : 0;
    }
    if (c.border < 0) {
      EXPECT_EQ(changed, 0) << c.active << c.blink << c.mode;
      continue;
    }
    // Both arrows are filled at their centres, and nothing lies on the border itself.
    EXPECT_TRUE(marked(c.border - 14, 160)) << c.x;
    EXPECT_TRUE(marked(c.border + 14, 160)) << c.x;
    EXPECT_FALSE(marked(c.border, 160)) << c.x;
    EXPECT_FALSE(marked(c.border - 14, 140)) << c.x;
  }
}

}  // namespace
}  // namespace r50::test

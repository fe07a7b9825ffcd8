#include "servers/MenuServer.h"

#include <array>

#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/ServerRegistration.h"
#include "servers/GroupManagerRequests.h"
#include "servers/PaneElement.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// A split page has exactly this many panes.
constexpr int kSplitPanes = 2;

// The resize arrow, an upward chevron of two triangles about its centre, turned towards the
// side it points to.
constexpr Point kArrowRight[3] = {{0, -8}, {7, 7}, {0, 4}};
constexpr Point kArrowLeft[3] = {{0, 4}, {-7, 7}, {0, -8}};
constexpr int kEdgesStyle = 4;
constexpr int kFilledStyle = 2;
constexpr int kSlotFill = 5;
constexpr int kSlotPen = 0;
constexpr int kSlotBevelLight = 7;

void drawArrow(Canvas& canvas, Point centre, int angle) {
  canvas.triangle(kArrowRight, kEdgesStyle, angle, centre, 1);
  canvas.triangle(kArrowLeft, kEdgesStyle, angle, centre, 1);
  canvas.triangle(kArrowRight, kFilledStyle, angle, centre, 1);
  canvas.triangle(kArrowLeft, kFilledStyle, angle, centre, 1);
}

// The page shown: the store's current group is the mode, that group's value its page.
bool currentPage(const DataStorage& store, std::int32_t& mode, std::int32_t& page) {
  mode = store.currentGroup();
  return mode >= 0 && store.groupValue(mode, page) == StorageOk && page >= 0;
}

}  // namespace

MenuServer::MenuServer(DataStorage* store) : store_(store) {}

MenuServer::~MenuServer() = default;

void MenuServer::openMenu(std::int32_t, QueueId) {}

void MenuServer::closeMenus(QueueId) {}

DataStorage& MenuServer::store() const { return store_ != nullptr ? *store_ : dataStorage(); }

void MenuServer::clearExtraItems() {
  Mutex::Guard guard(lock_);
  extraItems_.clear();
}

void MenuServer::addExtraItem(const WindowIdentity& identity, std::uint16_t tag) {
  SharedHandle<ExtraItem> item = makeShared<ExtraItem>();
  if (!item) return;  // the heap is full: the page's menu goes without it
  item->identity = identity;
  item->tag = tag;
  Mutex::Guard guard(lock_);
  extraItems_.append(item);
}

bool MenuServer::removeExtraItem(const WindowIdentity& identity, std::uint16_t tag) {
  SharedHandle<ExtraItem> found;
  {
    Mutex::Guard guard(lock_);
    for (ExtraItem* e = extraItems_.first(); e != nullptr; e = ExtraItemList::next(*e)) {
      if (e->identity == identity && e->tag == tag) {
        // Held until the lock is released, so that the item is freed outside it.
        found = SharedHandle<ExtraItem>(e);
        extraItems_.remove(*e);
        break;
      }
    }
  }
  return static_cast<bool>(found);
}

int MenuServer::extraItemCount() const {
  Mutex::Guard guard(lock_);
  return extraItems_.count();
}

bool MenuServer::extraItem(int index, WindowIdentity& identity, std::uint16_t& tag) const {
  Mutex::Guard guard(lock_);
  int i = 0;
  for (ExtraItem* e = extraItems_.first(); e != nullptr; e = ExtraItemList::next(*e), ++i) {
    if (i == index) {
      identity = e->identity;
      tag = e->tag;
      return true;
    }
  }
  return false;
}

void MenuServer::setPaneResize(bool on) {
  Mutex::Guard guard(lock_);
  paneResize_ = on ? 1 : 0;
}

bool MenuServer::paneResize() const {
  Mutex::Guard guard(lock_);
  return paneResize_ != 0;
}

bool MenuServer::canResize(int paneWidth, QueueId) const {
  if (paneWidth >= kScreenSize) return false;
  const DataStorage& ds = store();
  std::int32_t mode = 0, page = 0;
  return currentPage(ds, mode, page) && ds.elementCount(mode, page) == kSplitPanes;
}

bool MenuServer::resizePanes(QueueId owner, int step, int limit) {
  DataStorage& ds = store();
  std::int32_t mode = 0, page = 0;
  if (!currentPage(ds, mode, page) || ds.elementCount(mode, page) != kSplitPanes) return false;
  std::array<PaneElement, kSplitPanes> panes;
  for (int i = 0; i < kSplitPanes; ++i) {
    StorageElement element;
    if (ds.readElement(mode, page, i, element) != StorageOk) return false;
    panes[static_cast<std::size_t>(i)] = PaneElement::decode(element);
  }
  PaneElement* corner = nullptr;
  for (PaneElement& p : panes) {
    if (p.x == 0 && p.y == 0) {
      corner = &p;
      break;
    }
  }
  if (corner == nullptr) return false;
  const int edge = corner->x + corner->width;
  if ((edge <= limit && step < 0) || (edge >= kScreenSize - limit && step > 0)) return false;
  const std::array<PaneElement, kSplitPanes> before = panes;
  corner->width = static_cast<std::uint16_t>(corner->width + step);
  for (PaneElement& p : panes) {
    if (p.x == edge) {
      p.width = static_cast<std::uint16_t>(p.width - step);
      p.x = static_cast<std::uint16_t>(p.x + step);
    }
  }

  // The page is written again with its panes in their order; its selected pane, name and order
  // key stay as they were.
  std::uint16_t selected = 0xFFFF, orderKey = 0xFFFF;
  String name;
  ds.itemAttributeA(mode, page, selected);
  ds.itemAttributeB(mode, page, orderKey);
  ds.itemName(mode, page, name);
  bool written = true;
  for (int i = ds.elementCount(mode, page) - 1; i >= 0; --i) written &= ds.removeElement(mode, page, i) == StorageOk;
  for (const PaneElement& p : panes) written &= ds.addElement(mode, page, p.encode()) == StorageOk;
  if (!written) {
    // The store refused a step: put the page back as it was rather than leave it half written.
    for (int i = ds.elementCount(mode, page) - 1; i >= 0; --i) ds.removeElement(mode, page, i);
    for (const PaneElement& p : before) ds.addElement(mode, page, p.encode());
  }
  ds.setItemAttributeA(mode, page, selected);
  ds.setItemName(mode, page, name);
  ds.setItemAttributeB(mode, page, orderKey);
  if (!written) return false;
  GroupManagerClient(owner).setLayout(mode, page);
  return true;
}

void MenuServer::drawResizeArrows(bool active, bool blinkOn, int x, int y, int width, int height,
                                  Canvas& canvas) const {
  if (!active || !blinkOn || !paneResize()) return;
  const int border = x >= 1 ? x : x + width - 1;
  const int row = y + (height >> 1);
  canvas.setClip(0, 0, kScreenSize - 1, kScreenSize - 1);
  canvas.setColourIndex(kSlotFill, 0);
  canvas.setColourIndex(kSlotPen, 0);
  canvas.setColourIndex(kSlotBevelLight, 15);
  drawArrow(canvas, Point{border - kArrowDistance, row}, -90);
  drawArrow(canvas, Point{border + kArrowDistance, row}, 90);
  canvas.setColour(kSlotFill, 6);
  canvas.setColour(kSlotBevelLight, 1);
}

namespace {
// Made before main, like the unit's other servers.
MenuServer theMenuServer;
}  // namespace

MenuServer& menuServer() { return theMenuServer; }

void menuServerEntry(void*) {
  // Every operation is a direct call: the server has no queue and hands the start-up task no
  // handler; it only makes itself known.
  componentDirectory().registerProvider(MenuServerId, kServerKind, QueueId::none(), {1, 0, 0});
}

}  // namespace r50

/*
 * Loads the panes of one stored page into a fixed array of window records and tracks which one is
 * selected, keeping the selection and the last page shown in the data store. show is the entry
 * point: it reads the element count, closes the old panes, builds each record with load, activates
 * them all, then restores the selection and makes the page current before saving. The page item's
 * attribute A holds the selected index; the store's current group and that group's value hold the
 * last mode and page, which lastShown reads back. Lookups scan only the first count_ records.
 */
#include "servers/PaneGroup.h"

#include "servers/ModeIds.h"
#include "servers/ModeServer.h"
#include "servers/PaneElement.h"
#include "servers/WindowEvent.h"
#include "servers/WindowIds.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// The depth box and the data boxes, known by their ids.
bool isCustomizable(const WindowIdentity& identity) {
  return identity.id == WindowIds::DepthBox.id ||
         (identity.id >= WindowIds::FirstDataBox.id && identity.id <= WindowIds::LastDataBox.id);
}

}  // namespace

void PaneGroup::attach(DataStorage* store, WindowMaker* maker, QueueId owner) {
  store_ = store;
  maker_ = maker;
  owner_ = owner;
}

DataStorage& PaneGroup::store() const { return store_ != nullptr ? *store_ : dataStorage(); }

void PaneGroup::storeSelection() const {
  // Nothing is stored before a page has been shown, as mode_ and page_ start at -1; a selection of
  // -1 is stored as 0xFFFF, which restoreSelection takes as no stored choice.
  if (mode_ < 0 || page_ < 0) return;
  store().setItemAttributeA(mode_, page_, static_cast<std::uint16_t>(selected_));
}

// The store's current group is the mode shown last, that group's value the page last shown in it.
void PaneGroup::lastShown(std::int32_t& mode, std::int32_t& page) const {
  DataStorage& ds = store();
  mode = ds.currentGroup();
  std::uint16_t attribute = ModeServer::kHidden;
  // Group 0, a group past the store's range, and a group whose attribute cannot be read or is
  // hidden are never modes.
  if (mode < 1 || mode >= DataStorage::kGroups || ds.groupAttribute(mode, attribute) != StorageOk ||
      attribute == ModeServer::kHidden) {
    mode = ModeIds::Sonar;
  }
  page = -1;
  // A failed read, a negative value or a page without elements falls back to the mode's first
  // item.
  if (ds.groupValue(mode, page) != StorageOk || page < 0 || ds.elementCount(mode, page) == 0) {
    page = ds.itemAt(mode, 0);
  }
}

void PaneGroup::close() {
  for (int i = 0; i < count_; ++i) at(i).retire();
  count_ = 0;
  selected_ = -1;
}

bool PaneGroup::show(std::int32_t mode, std::int32_t page) {
  DataStorage& ds = store();
  int elements = ds.elementCount(mode, page);
  // The count is checked before anything changes, so a page without panes leaves the shown panes
  // and mode_/page_ untouched; more than kMaxPanes elements are cut to the first 30.
  if (elements <= 0) return false;
  if (elements > kMaxPanes) elements = kMaxPanes;
  mode_ = mode;
  page_ = page;
  close();
  for (int i = 0; i < elements; ++i) {
    load(i, mode, page);
    // count_ grows as each record is filled, so every record below count_ is loaded.
    count_ = static_cast<std::int16_t>(i + 1);
  }
  // Activated once every pane has its record, so that their first requests find them.
  for (int i = 0; i < count_; ++i) at(i).deliver(WindowEvent::Activate);
  restoreSelection();
  // The page is made current and saved so that lastShown returns it.
  ds.setCurrentGroup(mode);
  ds.setGroupValue(mode, page);
  ds.save();
  return true;
}

// Pane `index` from element `index` of the stored page, with its window.
void PaneGroup::load(int index, std::int32_t mode, std::int32_t page) {
  StorageElement element;
  store().readElement(mode, page, index, element);
  const PaneElement stored = PaneElement::decode(element);
  WindowRecord& pane = at(index);
  // The slot is cleared first so that no field of the previous pane survives.
  pane = WindowRecord{};
  pane.identity = stored.identity;
  pane.x = static_cast<std::int16_t>(stored.x);
  pane.y = static_cast<std::int16_t>(stored.y);
  pane.width = static_cast<std::int16_t>(stored.width);
  pane.height = static_cast<std::int16_t>(stored.height);
  pane.value = stored.value;
  pane.empty = stored.identity.empty();
  pane.selectable = stored.selectable();
  pane.customizable = !pane.empty && isCustomizable(stored.identity);
  pane.shown = true;
  pane.window = makeWindow(maker_, stored.identity, pane, owner_);
  // A pane whose window was not made takes no keys.
  pane.takesKeys = static_cast<bool>(pane.window);
}

// The stored selection when it names a selectable pane; otherwise the first selectable pane
// (none: -1), which is then stored.
void PaneGroup::restoreSelection() {
  std::uint16_t stored = 0xFFFF;
  store().itemAttributeA(mode_, page_, stored);
  // Stored 2 with count_ 3 and pane 2 selectable keeps 2; 0xFFFF, an index past count_ or a pane
  // no longer selectable falls through to the first selectable pane.
  if (stored < count_ && at(stored).selectable) {
    selected_ = static_cast<std::int16_t>(stored);
    return;
  }
  selected_ = -1;
  for (int i = 0; i < count_; ++i) {
    if (at(i).selectable) {
      selected_ = static_cast<std::int16_t>(i);
      break;
    }
  }
  // The fallback is written back so the next show finds it directly; with no selectable pane, -1
  // is stored as 0xFFFF.
  storeSelection();
}

WindowRecord* PaneGroup::find(const WindowIdentity& identity) {
  for (int i = 0; i < count_; ++i) {
    // Empty panes are skipped, so an empty identity never matches.
    if (!at(i).empty && at(i).identity == identity) return &at(i);
  }
  return nullptr;
}

WindowRecord* PaneGroup::keyTarget() {
  // With nothing selected, pane 0 gets the keys whatever it holds; null only when no pane is
  // shown.
  const int index = selected_ >= 0 ? selected_ : 0;
  return index < count_ ? &at(index) : nullptr;
}

bool PaneGroup::anyWindow() const {
  for (int i = 0; i < count_; ++i) {
    if (at(i).window) return true;
  }
  return false;
}

bool PaneGroup::anyCustomizable() const {
  for (int i = 0; i < count_; ++i) {
    if (at(i).customizable) return true;
  }
  return false;
}

bool PaneGroup::qualifies(int index, Choice choice) const {
  // Both flags are set from the pane's identity when load builds its record.
  return choice == Customizable ? at(index).customizable : at(index).selectable;
}

}  // namespace r50

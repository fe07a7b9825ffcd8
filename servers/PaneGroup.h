#pragma once

#include <array>
#include <cstdint>

#include "kernel/QueueId.h"
#include "servers/WindowRecord.h"

namespace r50 {

class DataStorage;

// The panes of the page shown: the windows of a stored page side by side, read from the page's
// storage item (mode id = storage group, page id = item), and which of them is selected.
class PaneGroup {
 public:
  static constexpr int kMaxPanes = 30;
  // What makes a pane a choice of the pane selection.
  enum Choice { Selectable, Customizable };

  // The settings store (null: the device's own), the window maker (null: panes stay blank) and
  // the manager's queue the windows answer to.
  void attach(DataStorage* store, WindowMaker* maker, QueueId owner);
  DataStorage& store() const;

  std::int16_t count() const { return count_; }
  WindowRecord& at(int index) { return records_[static_cast<std::size_t>(index)]; }
  const WindowRecord& at(int index) const { return records_[static_cast<std::size_t>(index)]; }
  std::int32_t mode() const { return mode_; }
  std::int32_t page() const { return page_; }
  // The selected pane's index, -1 for none.
  std::int16_t selected() const { return selected_; }
  void select(std::int16_t index) { selected_ = index; }
  // The selection stored with the page shown (attribute A of its storage item).
  void storeSelection() const;

  // Shows the stored page: its panes replace those shown, each with its window, activated once
  // all are in place; the page's stored selection is taken (or the first selectable pane, then
  // stored), and the page becomes the store's current one. False, and nothing changes, for a
  // page without panes.
  bool show(std::int32_t mode, std::int32_t page);
  // The page to show at start-up: the page shown last. A new unit must show its chart, not a
  // dark screen: a current group that is no mode gives the sonar mode, and a page that is -1 or
  // has no panes the mode's first.
  void lastShown(std::int32_t& mode, std::int32_t& page) const;
  // Lets go of every pane.
  void close();

  // The pane of that identity (never an empty pane), or null.
  WindowRecord* find(const WindowIdentity& identity);
  // The pane keys go to when no overlay takes them: the selected pane, or else pane 0.
  WindowRecord* keyTarget();
  bool anyWindow() const;
  bool anyCustomizable() const;
  bool qualifies(int index, Choice choice) const;

 private:
  void load(int index, std::int32_t mode, std::int32_t page);
  void restoreSelection();

  DataStorage* store_ = nullptr;
  WindowMaker* maker_ = nullptr;
  QueueId owner_ = QueueId::none();
  std::array<WindowRecord, kMaxPanes> records_{};
  std::int16_t count_ = 0;
  std::int16_t selected_ = -1;
  std::int32_t mode_ = -1;
  std::int32_t page_ = -1;
};

}  // namespace r50

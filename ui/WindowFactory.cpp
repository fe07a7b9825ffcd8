#include "ui/WindowFactory.h"

#include "pages/chart/ChartPage.h"
#include "pages/chart/DepthBox.h"
#include "pages/data/DataBox.h"
#include "ui/AlarmPopup.h"
#include "ui/EmptyPage.h"
#include "ui/FormWindow.h"
#include "ui/PagesSelector.h"
#include "ui/WindowTable.h"

namespace r50 {

namespace {

// The window classes built so far; the pages add their rows here as they are built.
const WindowClassRow kUnitClasses[] = {
    {0, 0, 0, &EmptyPage::make},
    {0, ChartPage::kFirstId, ChartPage::kLastId, &ChartPage::make},
    {0, DepthBox::kId, DepthBox::kId, &DepthBox::make},
    {0, DataBox::kFirstId, DataBox::kLastId, &DataBox::make},
    {1, PagesSelector::kId, PagesSelector::kId, &PagesSelector::make},
    {2, AlarmPopup::kId, AlarmPopup::kId, &AlarmPopup::make},
};

}  // namespace

std::span<const WindowClassRow> WindowFactory::unitClasses() { return kUnitClasses; }

WindowFactory::WindowFactory(WindowTable& table, std::span<const WindowClassRow> classes)
    : table_(table), classes_(classes.empty() ? unitClasses() : classes) {}

std::uint32_t WindowFactory::make(const WindowIdentity& identity, const WindowPlace& place, QueueId owner,
                                  SharedHandle<ManagedWindow>& window) {
  window.reset();
  const WindowClassRow* row = nullptr;
  for (const WindowClassRow& candidate : classes_) {
    if (candidate.category == identity.category && identity.id >= candidate.firstId &&
        identity.id <= candidate.lastId) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return kUnknownWindow;
  Mutex::Guard startup(table_.lock());
  Mutex::Guard registration(table_.factoryLock());
  const WindowArgs args{identity, place, owner, &windowLock_, canvas_, &table_, language_};
  SharedHandle<FormWindow> made = row->make(args);
  if (!made) return kUnknownWindow;
  table_.registerWindow(*made);
  window = made;
  return 0;
}

}  // namespace r50

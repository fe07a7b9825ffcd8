/*
 * Builds windows from a class map. make takes the first row whose category matches and whose id
 * range holds the identity's id. Under the table's start-up lock and registration lock, it then
 * calls that row's maker with the factory's shared Canvas, language, ports and window lock, and
 * registers the result in the table.
 */
#include "ui/WindowFactory.h"

#include "ui/FormWindow.h"
#include "ui/WindowTable.h"

namespace r50 {

WindowFactory::WindowFactory(WindowTable& table, std::span<const WindowClassRow> classes)
    : table_(table), classes_(classes) {}

std::uint32_t WindowFactory::make(const WindowIdentity& identity, const WindowPlace& place, QueueId owner,
                                  SharedHandle<ManagedWindow>& window) {
  // The out handle is emptied first, so it stays empty on every failure path.
  window.reset();
  const WindowClassRow* row = nullptr;
  // Rows are tried in order, so when ranges overlap the earlier row wins.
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
  const WindowArgs args{identity, place, owner, &windowLock_, canvas_, &table_, language_, ports_};
  SharedHandle<FormWindow> made = row->make(args);
  if (!made) return kUnknownWindow;
  table_.registerWindow(*made);
  window = made;
  return 0;
}

}  // namespace r50

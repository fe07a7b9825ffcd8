/*
 * Puts user options back to their defaults by removing every record in the reset ranges, then
 * closing menus through the registered menu server, having the event generator reload its
 * settings, and switching the group manager to English with a full refresh. Removal must come
 * first so the reloads find no records and fall back to defaults.
 */
#include "services/ResetOptions.h"

#include <atomic>

#include "servers/GroupManagerRequests.h"
#include "servers/MenuPort.h"
#include "services/EventGenerator.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50 {

namespace {
// Stays null until the wiring sets it, and then no menu is closed.
std::atomic<MenuPort*> menuServer{nullptr};
// LanguageIndex of English.
constexpr std::uint32_t kEnglish = 0;
}  // namespace

void setResetOptionsMenus(MenuPort* menus) { menuServer.store(menus); }

bool isResetRecord(int recordId) {
  for (const RecordRange& range : kResetRecordRanges) {
    // Both bounds are inclusive: record 24 is removed, while 25 lies between {1, 24} and {26, 32}
    // and is kept.
    if (recordId >= range.first && recordId <= range.last) return true;
  }
  return false;
}

void resetOptions() {
  DataStorage& store = dataStorage();
  for (const RecordRange& range : kResetRecordRanges) {
    for (int id = range.first; id <= range.last; ++id) store.remove(id);
  }
  GroupManagerClient manager = GroupManagerClient::find();
  if (MenuPort* menus = menuServer.load()) menus->closeMenus(manager.manager());
  eventGenerator().reloadSettings();
  // The sender of SetLanguage stores the language first.
  const std::uint8_t english[4] = {kEnglish, 0, 0, 0};
  store.store(SettingsRecord::Language, 0, english, sizeof english);
  manager.setLanguage(kEnglish);
  manager.refreshAll();
}

}  // namespace r50

#include "services/ResetOptions.h"

#include <atomic>

#include "servers/GroupManagerRequests.h"
#include "services/EventGenerator.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50 {

namespace {
std::atomic<CloseMenus> menuClosing{nullptr};
// LanguageIndex of English.
constexpr std::uint32_t kEnglish = 0;
}  // namespace

void setResetOptionsMenus(CloseMenus closeMenus) { menuClosing.store(closeMenus); }

bool isResetRecord(int recordId) {
  for (const RecordRange& range : kResetRecordRanges) {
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
  if (CloseMenus close = menuClosing.load()) close(manager.manager());
  eventGenerator().reloadSettings();
  // The sender of SetLanguage stores the language first.
  const std::uint8_t english[4] = {kEnglish, 0, 0, 0};
  store.store(SettingsRecord::Language, 0, english, sizeof english);
  manager.setLanguage(kEnglish);
  manager.refreshAll();
}

}  // namespace r50

#include "services/ResetOptions.h"

#include <atomic>

#include "services/EventGenerator.h"
#include "services/WatcherRequests.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {
std::atomic<MenuCloser> menuCloser{nullptr};
// The stored language (a u32 LanguageIndex); English is 0.
constexpr int kLanguageRecord = 64;
constexpr std::uint32_t kEnglish = 0;
}  // namespace

void setMenuCloser(MenuCloser closer) { menuCloser.store(closer); }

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
  if (MenuCloser close = menuCloser.load()) close();
  eventGenerator().reloadSettings();
  // The sender of SetLanguage stores the language first.
  const std::uint8_t english[4] = {kEnglish, 0, 0, 0};
  store.store(kLanguageRecord, 0, english, sizeof english);
  GroupManagerRequests::setLanguage(kEnglish);
  GroupManagerRequests::refreshAll();
}

}  // namespace r50

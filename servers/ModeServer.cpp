/*
 * Keeps the mode selector's lists of modes and their pages, each ordered by key, and the widths
 * the selector is drawn with. loadModes rebuilds everything from the store: it sets the language,
 * clears the lists, then adds each visible group as a mode and its visible items as pages, so a
 * mode must exist before its pages. Each add measures the name outside the lock, then under it
 * inserts or updates the entry and recomputes the widths. Lookups and walks hand entries out as
 * SharedHandles made under the same lock.
 */
#include "servers/ModeServer.h"

#include <algorithm>
#include <array>

#include "graphics/GraphicsRegistry.h"
#include "graphics/LocalizedText.h"
#include "graphics/TextMeasure.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"
#include "kernel/ServerRegistration.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// Every language names its modes in the same font.
constexpr std::array<FontId, kLanguageCount> kModeFonts = {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11};

// Clamps to the int16 range before the cast, so a sum such as 32000 + 1000 gives 32767 instead of
// wrapping to a negative width.
std::int16_t narrow(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

// Where a new entry goes, the same rule for modes and pages: before the first entry whose key is
// greater than or equal to its own (null: at the end), so that among equal keys the newest
// stands first. An entry whose id is already there is changed in place instead.
template <class Entry, class List>
Entry* placeOf(const List& list, std::int16_t orderKey) {
  for (Entry* e = list.first(); e != nullptr; e = List::next(*e)) {
    // For keys 1, 3, 5 a new key 3 returns the first 3, so it goes in ahead of it; a new key 6
    // finds none and goes last.
    if (e->orderKey >= orderKey) return e;
  }
  return nullptr;
}

template <class Entry, class List>
Entry* withId(const List& list, std::uint32_t id) {
  for (Entry* e = list.first(); e != nullptr; e = List::next(*e)) {
    if (e->id == id) return e;
  }
  return nullptr;
}

}  // namespace

FontId ModeServer::modeFont(std::uint32_t language) {
  // A language beyond the table uses language 0's font.
  return kModeFonts[language < kModeFonts.size() ? language : 0];
}

ModeServer::ModeServer(GraphicsRegistry* registry) : registry_(registry) {}

ModeServer::~ModeServer() = default;

void ModeServer::setLanguage(std::uint32_t language) {
  Mutex::Guard guard(lock_);
  language_ = language;
}

int ModeServer::measure(FontId font, const String& text) const {
  GraphicsRegistry& registry = registry_ != nullptr ? *registry_ : graphicsRegistry();
  TextSize size;
  // A text the registry cannot measure counts as 0 wide, so its entry is only as wide as the fixed
  // extra.
  if (registry.measureText(font, text, size) != 0) return 0;
  return size.width;
}

// The widths go back to zero with the lists, so that the adds that follow sum them afresh.
void ModeServer::resetModes() {
  Mutex::Guard guard(lock_);
  modes_.clear();
  modeCount_ = 0;
  pageListWidth_ = 0;
  tabRowWidth_ = 0;
  selectorWidth_ = 0;
}

void ModeServer::updateSelectorWidthLocked() { selectorWidth_ = std::max(pageListWidth_, tabRowWidth_); }

void ModeServer::addMode(std::uint32_t id, const String& name, std::int16_t orderKey) {
  // The language is read under the lock, which is then released so that no registry call is made
  // while it is held.
  std::uint32_t language = 0;
  {
    Mutex::Guard guard(lock_);
    language = language_;
  }
  const std::int16_t width = narrow(measure(modeFont(language), name) + kModeExtraWidth);

  Mutex::Guard guard(lock_);
  if (ModeEntry* existing = findModeLocked(id)) {
    // Only the change is added: an entry 50 wide renamed to 70 makes the tab row 20 wider. The
    // entry keeps its list place even if its order key changes.
    tabRowWidth_ = narrow(tabRowWidth_ + width - existing->width);
    existing->name = name;
    existing->width = width;
    existing->orderKey = orderKey;
  } else {
    SharedHandle<ModeEntry> entry = makeShared<ModeEntry>();
    if (!entry) return;  // the device heap is full: the mode is missing
    entry->id = id;
    entry->name = name;
    entry->width = width;
    entry->orderKey = orderKey;
    modes_.insertBefore(entry, placeOf<ModeEntry>(modes_, orderKey));
    ++modeCount_;
    tabRowWidth_ = narrow(tabRowWidth_ + width);
  }
  updateSelectorWidthLocked();
}

void ModeServer::addPage(std::uint32_t modeId, std::uint32_t pageId, const String& name, std::int16_t orderKey) {
  const std::int16_t width = narrow(measure(kPageFont, name) + kPageExtraWidth);

  Mutex::Guard guard(lock_);
  ModeEntry* mode = findModeLocked(modeId);
  // A page whose mode was never added is dropped.
  if (mode == nullptr) return;
  if (PageEntry* existing = withId<PageEntry>(mode->pages, pageId)) {
    existing->name = name;
    existing->width = width;
    existing->orderKey = orderKey;
  } else {
    SharedHandle<PageEntry> entry = makeShared<PageEntry>();
    if (!entry) return;
    entry->id = pageId;
    entry->name = name;
    entry->width = width;
    entry->orderKey = orderKey;
    mode->pages.insertBefore(entry, placeOf<PageEntry>(mode->pages, orderKey));
    ++mode->pageCount;
    // Only a new page makes the list longer: a renamed one keeps its row.
    mode->pageListHeight = narrow(mode->pageListHeight + kPageRowHeight);
  }
  // The widest page is found again from every page, since a renamed page may have been the widest
  // and got narrower.
  std::int16_t widest = 0;
  for (PageEntry* p = mode->pages.first(); p != nullptr; p = PageList::next(*p)) widest = std::max(widest, p->width);
  mode->widestPage = widest;
  // The page list is drawn only for a mode with two pages or more, so only those count.
  pageListWidth_ = 0;
  for (ModeEntry* m = modes_.first(); m != nullptr; m = ModeList::next(*m)) {
    if (m->pageCount > 1) pageListWidth_ = std::max(pageListWidth_, m->widestPage);
  }
  updateSelectorWidthLocked();
}

void ModeServer::loadModes(DataStorage& store, std::uint32_t language) {
  // The language is set first, so that the addMode calls below measure mode names in its font.
  setLanguage(language);
  resetModes();
  const int groups = store.groupCount();
  for (int g = 0; g < groups; ++g) {
    const int group = store.groupAt(g);
    std::uint16_t attribute = kHidden;
    // A group that cannot be read or is marked kHidden is no mode; otherwise its attribute is the
    // mode's order key and its number the mode's id.
    if (group < 0 || store.groupAttribute(group, attribute) != StorageOk || attribute == kHidden) continue;
    String name;
    store.groupName(group, name);
    const auto modeId = static_cast<std::uint32_t>(group);
    addMode(modeId, name, static_cast<std::int16_t>(attribute));
    const int items = store.itemCount(group);
    for (int i = 0; i < items; ++i) {
      const int item = store.itemAt(group, i);
      std::uint16_t key = kHidden;
      // Pages follow the same rule with the item's second attribute, and are added right after
      // their mode so that addPage finds it.
      if (item < 0 || store.itemAttributeB(group, item, key) != StorageOk || key == kHidden) continue;
      String pageName;
      store.itemName(group, item, pageName);
      addPage(modeId, static_cast<std::uint32_t>(item), pageName, static_cast<std::int16_t>(key));
    }
  }
}

std::int16_t ModeServer::modeCount() const {
  Mutex::Guard guard(lock_);
  return modeCount_;
}

std::int16_t ModeServer::pageListWidth() const {
  Mutex::Guard guard(lock_);
  return pageListWidth_;
}

std::int16_t ModeServer::tabRowWidth() const {
  Mutex::Guard guard(lock_);
  return tabRowWidth_;
}

std::int16_t ModeServer::selectorWidth() const {
  Mutex::Guard guard(lock_);
  return selectorWidth_;
}

ModeServer::ModeEntry* ModeServer::findModeLocked(std::uint32_t id) const { return withId<ModeEntry>(modes_, id); }

SharedHandle<ModeServer::ModeEntry> ModeServer::findMode(std::uint32_t id) const {
  // The lock is held while the list is searched and the handle made from the entry found.
  Mutex::Guard guard(lock_);
  return SharedHandle<ModeEntry>(findModeLocked(id));
}

SharedHandle<ModeServer::PageEntry> ModeServer::findPage(const ModeEntry& mode, std::uint32_t id) const {
  Mutex::Guard guard(lock_);
  return SharedHandle<PageEntry>(withId<PageEntry>(mode.pages, id));
}

SharedHandle<ModeServer::ModeEntry> ModeServer::nextMode(const ModeEntry* mode) const {
  Mutex::Guard guard(lock_);
  // Null starts a walk at the first mode; previousMode's null starts at the last.
  return SharedHandle<ModeEntry>(mode == nullptr ? modes_.first() : ModeList::next(*mode));
}

SharedHandle<ModeServer::ModeEntry> ModeServer::previousMode(const ModeEntry* mode) const {
  Mutex::Guard guard(lock_);
  return SharedHandle<ModeEntry>(mode == nullptr ? modes_.last() : ModeList::previous(*mode));
}

SharedHandle<ModeServer::PageEntry> ModeServer::nextPage(const ModeEntry& mode, const PageEntry* page) const {
  Mutex::Guard guard(lock_);
  return SharedHandle<PageEntry>(page == nullptr ? mode.pages.first() : PageList::next(*page));
}

SharedHandle<ModeServer::PageEntry> ModeServer::previousPage(const ModeEntry& mode, const PageEntry* page) const {
  Mutex::Guard guard(lock_);
  return SharedHandle<PageEntry>(page == nullptr ? mode.pages.last() : PageList::previous(*page));
}

namespace {

// Made before main, like the unit's other servers.
ModeServer theModeServer;

// Releases each message the queue passes on: the server answers no request.
void ignoreMessage(SharedHandle<Message>& message) { message.reset(); }

}  // namespace

ModeServer& modeServer() { return theModeServer; }

void modeServerEntry(void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  // Kept for the life of the process, like the unit's static queue.
  auto* queue = new MessageQueue;
  // Messages to the server's queue go on to the start-up task's shared queue; the registration
  // records the queue's slot and the dropping handler, and the directory entry lets others find
  // the queue.
  queue->setForward(registration.sharedQueue->id());
  registration.queueIndex = static_cast<std::int16_t>(queue->id().slot);
  registration.handler = &ignoreMessage;
  componentDirectory().registerProvider(ModeServerId, kServerKind, queue->id(), {1, 0, 0});
}

}  // namespace r50

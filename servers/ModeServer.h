#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"
#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "kernel/Mutex.h"

namespace r50 {

class DataStorage;
class GraphicsRegistry;

// The unit's catalogue of modes and their pages, measured for the pages selector (the
// `ModeServer`, component 13, a hosted server of priority 150). Every storage group whose
// attribute is not 0xFFFF is a mode; every item of such a group whose attribute B is not 0xFFFF
// is one of its pages. Modes are kept in the order of their order keys (the group attribute),
// pages within a mode in the order of theirs (the item's attribute B); among equal keys the one
// added last stands first. The group manager fills the catalogue at start-up.
//
// Every operation is a direct call under the server's lock; names are measured before the lock
// is taken, so the graphics lock is never taken inside it. The entries are handed out by counted
// handles: a window that holds one keeps it valid while the catalogue is rebuilt.
class ModeServer {
 public:
  // A mode entry is as wide as its name plus this (its tab), a page entry as its name plus
  // kPageExtraWidth (its row); every page adds kPageRowHeight to its mode's list.
  static constexpr int kModeExtraWidth = 18;
  static constexpr int kPageExtraWidth = 20;
  static constexpr int kPageRowHeight = 19;
  // Page names are measured (and drawn) in this font.
  static constexpr FontId kPageFont = 11;
  // A group or item attribute that keeps it out of the catalogue.
  static constexpr std::uint16_t kHidden = 0xFFFF;

  struct PageEntry : HeapObject {
    std::uint32_t id = 0;
    String name;
    std::int16_t width = 0;
    std::int16_t orderKey = 0;
    ListLinks<PageEntry> links;
  };
  using PageList = HandleList<PageEntry>;

  struct ModeEntry : HeapObject {
    std::uint32_t id = 0;
    std::int16_t widestPage = 0;
    std::int16_t pageListHeight = 0;
    String name;
    std::int16_t width = 0;
    std::int16_t orderKey = 0;
    std::int16_t pageCount = 0;
    PageList pages;
    ListLinks<ModeEntry> links;
  };
  using ModeList = HandleList<ModeEntry>;

  // The font of the mode names for each language (LanguageIndex order).
  static FontId modeFont(std::uint32_t language);

  // `registry` measures the names (null: the device's own).
  explicit ModeServer(GraphicsRegistry* registry = nullptr);
  ~ModeServer();
  ModeServer(const ModeServer&) = delete;
  ModeServer& operator=(const ModeServer&) = delete;

  // The language whose mode font measures the mode names.
  void setLanguage(std::uint32_t language);

  // ---- The catalogue ----
  // Empties it; every width becomes 0.
  void resetModes();
  // Inserts the mode, or renames it in place when its id is already there.
  void addMode(std::uint32_t id, const String& name, std::int16_t orderKey);
  // Inserts the page into mode `modeId`, or renames it in place; nothing without that mode.
  void addPage(std::uint32_t modeId, std::uint32_t pageId, const String& name, std::int16_t orderKey);
  // Rebuilds the catalogue from the modes and pages of the stored page configuration, measuring
  // the mode names for `language`.
  void loadModes(DataStorage& store, std::uint32_t language);

  // ---- Reading it ----
  std::int16_t modeCount() const;
  std::int16_t pageListWidth() const;
  std::int16_t tabRowWidth() const;
  std::int16_t selectorWidth() const;
  SharedHandle<ModeEntry> findMode(std::uint32_t id) const;
  SharedHandle<PageEntry> findPage(const ModeEntry& mode, std::uint32_t id) const;
  // Next of nothing is the first entry, previous of nothing the last; next of the last and
  // previous of the first are nothing, so a caller wraps by asking again.
  SharedHandle<ModeEntry> nextMode(const ModeEntry* mode) const;
  SharedHandle<ModeEntry> previousMode(const ModeEntry* mode) const;
  SharedHandle<PageEntry> nextPage(const ModeEntry& mode, const PageEntry* page) const;
  SharedHandle<PageEntry> previousPage(const ModeEntry& mode, const PageEntry* page) const;

 private:
  // Width of `text` in `font` (0 when it cannot be measured).
  int measure(FontId font, const String& text) const;
  ModeEntry* findModeLocked(std::uint32_t id) const;
  void updateSelectorWidthLocked();

  GraphicsRegistry* registry_;
  std::int16_t modeCount_ = 0;
  ModeList modes_;
  std::int16_t pageListWidth_ = 0;
  std::int16_t tabRowWidth_ = 0;
  std::int16_t selectorWidth_ = 0;
  std::uint32_t language_ = 0;
  mutable Mutex lock_;
};

// The unit's one mode server.
ModeServer& modeServer();

// The `ModeServer` row of the task table (a hosted server): the argument is its
// ServerRegistration. Its queue is registered so that the server can be found; it handles no
// messages.
void modeServerEntry(void* registration);

}  // namespace r50

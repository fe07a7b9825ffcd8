#pragma once

#include <array>
#include <cstdint>

#include "foundation/SharedHandle.h"
#include "servers/KeyCode.h"
#include "servers/ModeServer.h"
#include "servers/WindowIds.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"

namespace r50 {

class DataStorage;

// The pages selector {1, 8, 1}, which PAGES opens over a full-screen page: the modes of the mode
// server's catalogue as a row of tabs, the current mode's pages as a list below them. The arrows
// step through them (up and down the pages of the mode, left and right the modes, each mode
// showing the page last shown in it), and every step shows the chosen page behind the selector
// at once through SetLayout. ENT and EXIT close the selector; PAGES closes it and selects the
// next pane of a page with several selectable panes, as the hint below the selector says.
//
// The selector's width is the catalogue's, its height follows the page count of the mode shown.
// With no mode, or a current mode without pages, there is nothing to choose: no window is made.
// It reads the stored configuration and the mode server's catalogue, and ends the moving of a
// pane border at the menu server.
//
// Three presses of the zoom keys in a row (ZOUT, ZIN, ZOUT) are the service door: the selector
// closes and opens the sonar debug page {1, 8, 1014}. The zoom keys are taken by the selector,
// never refused.
class PagesSelector final : public FormWindow {
 public:
  static constexpr WindowIdentity kIdentity = WindowIds::PagesSelector;
  static constexpr std::int16_t kTop = 68;
  // Height of the tab row and the panel's frame around the page rows.
  static constexpr std::int16_t kExtraHeight = 38;
  static constexpr int kTabHeight = 33;
  static constexpr int kPanelTop = 28;
  static constexpr int kFirstRow = 33;
  static constexpr int kRowIndent = 10;
  static constexpr int kHintX = 160;
  static constexpr int kHintGap = 10;
  static constexpr std::uint32_t kRepeatMs = 200;
  static constexpr std::array<KeyCode, 3> kServiceKeys = {KeyZoomOut, KeyZoomIn, KeyZoomOut};
  static constexpr WindowIdentity kServiceWindow = WindowIds::SonarDebug;

  explicit PagesSelector(const WindowArgs& args);
  // Nothing when there is no mode to show or the mode has no page, or without the settings
  // store, the mode server and the menu server among the ports.
  static SharedHandle<FormWindow> make(const WindowArgs& args);

  // ---- What the selector shows, for tests ----
  const ModeServer::ModeEntry* mode() const { return mode_.get(); }
  const ModeServer::PageEntry* page() const { return page_.get(); }
  bool paneSwitch() const { return paneSwitch_; }
  std::int16_t serviceCount() const { return serviceCount_; }

  void keyUp(bool pressed) override;
  void keyDown(bool pressed) override;
  void keyLeft(bool pressed) override;
  void keyRight(bool pressed) override;
  void keyEnter(bool pressed) override;
  void keyExit(bool pressed) override;
  void keyPages(bool pressed) override;
  void keyMenu(bool pressed) override;
  void keyZoomIn(bool pressed) override;
  void keyZoomOut(bool pressed) override;
  void keyZoomPair(bool pressed) override;
  void keyNone(bool pressed) override;
  void keyWaypoint(bool pressed) override;
  void keyPower(bool pressed) override;
  void afterActivate() override;
  void activated() override;
  void paint() override;

 private:
  DataStorage& store() const { return *ports().store; }
  ModeServer& catalogue() const { return *ports().modes; }
  // Selects mode `modeId` (the first mode when it is missing) with its page `pageId` (its first
  // page when that is missing) and fits the window to it. False when there is no page to show.
  bool select(std::int64_t modeId, std::int64_t pageId);
  // Selects the stored current mode (the first mode when that is none) with the page last shown
  // in it.
  bool selectStored();
  // The page last shown in a mode (its group value), or -1.
  std::int64_t lastShown(std::uint32_t modeId) const;
  // Shows the chosen page behind the selector.
  void showChoice();
  void stepPage(bool forward, bool pressed);
  void stepMode(bool forward, bool pressed);
  // Whether the page shown now has at least two panes that can be selected.
  bool layoutHasPanesToSwitch() const;
  // Counts a key press into the service sequence; true when the key is one of the sequence's
  // (the selector takes it). A completed sequence opens the service window.
  bool serviceKey(KeyCode key, bool pressed);
  void restartService(bool pressed);

  SharedHandle<ModeServer::ModeEntry> mode_;
  SharedHandle<ModeServer::PageEntry> page_;
  bool paneSwitch_ = false;
  std::int16_t serviceCount_ = 0;
};

}  // namespace r50

#pragma once

#include <array>
#include <cstdint>

#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "graphics/TextFlags.h"
#include "graphics/strings/SoftwareUpdateStrings.h"
#include "servers/WindowIds.h"
#include "storage/UpdateStatus.h"
#include "ui/FormLayoutRecord.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"
#include "ui/controls/Label.h"

namespace r50 {

// The software update screen {0, 8, 2}: the one pane of the stored page (7, 0), which the event
// generator shows as soon as a data block begins to arrive on the data port. A full-screen notice
// with a progress bar and, under the title, how the loading stands: the bytes done of the total
// while the block arrives, else why it failed ("Wrong product (3,1 != 2,47)", or "CRC Failed").
// The bar shows the share of the block that came while it arrives, and is empty otherwise.
//
// The screen takes the keys away from the rest of the unit: every key but WPT and PWR is refused.
// Coming up, it closes the menus and every other window and has the event generator let go of the
// records it keeps, so the loading finds the memory free.
//
// It reads the status through its events port at every paint, and is repainted whenever the
// status changes: the event generator fires EventUpdateStatus, to which the screen subscribes, and
// asks the group manager to redraw. (Asking for a redraw from paint itself would have the group
// manager compose the screen again and again without end.)
class SoftwareUpdatePage final : public FormWindow {
 public:
  static constexpr WindowIdentity kIdentity = WindowIds::SoftwareUpdate;
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 320;
  static constexpr int kTitleSlot = 0;
  static constexpr int kNoticeSlot = 1;
  static constexpr int kBarSlot = 2;
  static constexpr int kSlots = 3;
  // The status text: the window's text font, inset from the window's top-left corner below the
  // title, drawn with a halo.
  static constexpr FontId kStatusFont = 11;
  static constexpr int kStatusInset = 20;
  static constexpr std::uint32_t kStatusFlags = TextHalo;

  // clang-format off
  static constexpr std::array<FormLayoutRecord, kSlots> kLayout{{
      {ControlKind::Title,       kTitleSlot,  -1, -1, -1, -1, 0,             11,  0,   0,   0,  0, &strings::kSoftwareUpdate,   nullptr},
      {ControlKind::Label,       kNoticeSlot, -1, -1, -1, -1, Label::Centre, 11,  8, 160, 305, 25, &strings::kUpdateInProgress, nullptr},
      {ControlKind::ProgressBar, kBarSlot,    -1, -1, -1, -1, 0,             11, 16, 196, 289, 45, &strings::kUpdateProgress,   nullptr},
  }};
  // clang-format on
  // The layouts the screen builds, for its row of the window classes.
  static constexpr FormLayout kLayouts[] = {kLayout};

  explicit SoftwareUpdatePage(const WindowArgs& args);
  static SharedHandle<FormWindow> make(const WindowArgs& args);

  // The status line the screen shows for a status, in a language.
  static String statusText(const UpdateStatus& status, std::uint32_t language);
  // What the bar shows: while in progress the share of the block that came, 0 to 100 (0 while the
  // total is 0); otherwise 0.
  static std::int16_t percent(const UpdateStatus& status);

  void createControls() override;
  void afterCreate() override;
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
  void paint() override;

 private:
  // The status as the event generator keeps it; without an events port, a status nobody wrote.
  UpdateStatus status() const;
  // Refuses a key when it goes down (once while it is held); its release does nothing.
  void refuseOnPress(bool pressed);

  std::array<SharedHandle<Widget>, kSlots> slots_;
};

}  // namespace r50

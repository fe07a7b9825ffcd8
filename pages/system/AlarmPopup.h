#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "servers/WindowIds.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"

namespace r50 {

// The alarm pop-up {2, 8, 0}: a small window titled "Alarm" that shows the text of the alarm at
// the head of the alarm list, wrapped to 221 pixels and centred on the screen. The alarms server
// asks the group manager to open it whenever a new head with a text arrives (the manager then
// replaces the old pop-up) and to close it when no such head is left. The pop-up takes the head
// as it is when the window is made and remembers its sequence number: closing the pop-up (EXIT
// or ENT) ends exactly that alarm. A text that cannot be laid out ends the alarm at once. The
// pop-up reads and ends the alarm through the alarm list's port.
class AlarmPopup final : public FormWindow {
 public:
  static constexpr WindowIdentity kIdentity = WindowIds::AlarmPopup;
  static constexpr int kWrapWidth = 221;
  static constexpr FontId kTextFont = 11;

  explicit AlarmPopup(const WindowArgs& args);
  // Nothing without the alarm list among the ports.
  static SharedHandle<FormWindow> make(const WindowArgs& args);

  // What the pop-up shows (the wrapped text) and for which alarm.
  bool hasAlarm() const { return hasAlarm_; }
  bool laidOut() const { return laidOut_; }
  std::uint16_t sequence() const { return sequence_; }
  const String& text() const { return text_; }

  void activated() override;
  void paint() override;
  void keyEnter(bool pressed) override;
  void keyExit(bool pressed) override;

 private:
  // Closes the window and ends the alarm it shows, once.
  void dismiss();

  String text_;
  std::uint16_t sequence_ = 0;
  bool hasAlarm_ = false;
  bool laidOut_ = false;
  bool dismissed_ = false;
};

}  // namespace r50

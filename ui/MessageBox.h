#pragma once

#include <array>
#include <cstdint>

#include "servers/WindowIds.h"
#include "ui/FormWindow.h"
#include "ui/KeySequenceTrigger.h"

namespace r50 {

// The modal dialog through which the unit asks a question or shows a notice: an icon, a
// message and up to four buttons, centred on the screen over the window that opened it. The
// buttons are numbered by the position of their text among the four given (empty texts make no
// button); the chosen number goes back to the parent through its reportResult, 0 for EXIT. A
// box may close itself after a time, and a box of some parents opens a service window after a
// secret key sequence.
class MessageBox final : public FormWindow {
 public:
  static constexpr WindowIdentity kIdentity = WindowIds::MessageBox;
  static constexpr int kMaxButtons = 4;
  // The message is wrapped to this width in this font.
  static constexpr FontId kTextFont = 11;
  static constexpr int kWrapWidth = 258;
  // The icons of image group 0.
  static constexpr std::uint32_t kTransducerIcon = 48;
  static constexpr std::uint32_t kInformationIcon = 49;
  static constexpr std::uint32_t kErrorIcon = 50;
  static constexpr std::uint32_t kQuestionIcon = 51;

  MessageBox(FormWindow& parent, const String& title, const String& message, std::uint32_t icon,
             std::uint32_t autoCloseMs, bool exitCloses, int defaultButton,
             const std::array<String, kMaxButtons>& buttonTexts);

  // Makes the box and puts it on top of the windows (WindowOpened); empty when it could not be
  // made or registered.
  static SharedHandle<MessageBox> open(FormWindow& parent, const String& title, const String& message,
                                       std::uint32_t icon, std::uint32_t autoCloseMs, bool exitCloses,
                                       int defaultButton, const std::array<String, kMaxButtons>& buttonTexts);

  int buttonCount() const { return buttonCount_; }
  std::uint16_t buttonValue(int slot) const { return buttonValue_[static_cast<std::size_t>(slot)]; }
  const String& message() const { return message_; }
  const KeySequenceFollower& trigger() const { return trigger_; }
  // The button row's top, in screen coordinates.
  int buttonTop() const { return frame().y2 - 29; }

  void createControls() override;
  void activated() override;
  void deactivated() override;
  void paint() override;
  void tick(std::uint32_t event) override;
  void controlCommitted(int slot) override;
  void keyExit(bool pressed) override;
  void keyUp(bool pressed) override;
  void keyDown(bool pressed) override;
  void keyLeft(bool pressed) override;
  void keyRight(bool pressed) override;
  void keyMenu(bool pressed) override;
  void keyEnter(bool pressed) override;
  void keyPages(bool pressed) override;
  void keyZoomIn(bool pressed) override;
  void keyZoomOut(bool pressed) override;

 private:
  void feed(KeyCode key);
  void report(std::uint32_t value);

  std::array<SharedHandle<Widget>, kMaxButtons> slots_;
  std::array<NavigationEntry, kMaxButtons> navigation_;
  std::uint8_t exitCloses_ = 0;
  String message_;
  std::uint32_t icon_ = 0;
  std::array<String, kMaxButtons> buttonText_;
  std::array<std::uint16_t, kMaxButtons> buttonValue_{};
  int buttonCount_ = 0;
  int defaultSlot_ = 0;
  int buttonWidth_ = 0;
  KeySequenceFollower trigger_;
  std::uint32_t autoCloseTime_ = 0;
  std::uint16_t timerTag_ = 0;
  std::uint8_t timerRunning_ = 0;
};

}  // namespace r50

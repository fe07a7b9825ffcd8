/*
 * Builds a message box from its texts and sizes it in the constructor from the wrapped message and
 * the widest button; createControls then makes and centres the buttons. Activation starts the
 * auto-close timer, and deactivation or tick stops it. Choosing a button or EXIT closes the box
 * before reporting to the parent, and each key handler feeds the trigger before the form's own
 * action.
 */
#include "ui/MessageBox.h"

#include <algorithm>

#include "graphics/TextMeasure.h"
#include "services/EventGeneratorMessages.h"
#include "services/EventsPort.h"
#include "ui/controls/PushButton.h"

namespace r50 {

namespace {

constexpr FontId kFont = MessageBox::kTextFont;
constexpr int kMinButtonText = 41;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kIconSize = 31;
// The event generator fires this event when the windows' timer runs out.
constexpr std::uint32_t kTimerEvents[] = {EventOwnTimer};

TextSize measure(const String& text) {
  const BitmapFont* font = fontOf(kFont);
  return font != nullptr ? measureText(*font, text) : TextSize{};
}

}  // namespace

MessageBox::MessageBox(FormWindow& parent, const String& title, const String& message, std::uint32_t icon,
                       std::uint32_t autoCloseMs, bool exitCloses, int defaultButton,
                       const std::array<String, kMaxButtons>& buttonTexts)
    : FormWindow(parent, kIdentity, 0, 0, 100, 100, true),
      exitCloses_(exitCloses ? 1 : 0),
      icon_(icon),
      trigger_(parent.identity().id),
      autoCloseTime_(autoCloseMs) {
  setTitle(title);
  int widest = kMinButtonText;
  for (int i = 0; i < kMaxButtons; ++i) {
    const String& text = buttonTexts[static_cast<std::size_t>(i)];
    if (text.isEmpty()) continue;
    // defaultButton counts all four texts from 1, while defaultSlot_ counts only the buttons made:
    // with texts {"", Yes, "", No} and defaultButton 4, the slots are Yes (value 2) and No (value
    // 4) and the default slot is 1; a default on an empty text leaves slot 0.
    if (i + 1 == defaultButton) defaultSlot_ = buttonCount_;
    buttonText_[static_cast<std::size_t>(buttonCount_)] = text;
    buttonValue_[static_cast<std::size_t>(buttonCount_)] = static_cast<std::uint16_t>(i + 1);
    widest = std::max(widest, measure(text).width);
    ++buttonCount_;
  }
  // A box without buttons reports nothing, so it keeps no link to its parent.
  if (buttonCount_ == 0) releaseParent();
  buttonWidth_ = widest + 10;
  const BitmapFont* font = fontOf(kFont);
  message_ = font != nullptr ? wrapText(*font, message, kWrapWidth) : message;
  const TextSize text = measure(message_);
  // The box is the text width plus 58, or the button row, whichever is wider: two buttons of width
  // 51 (widest text 41, plus 10) need (51 + 6) * 2 + 6 = 120 pixels.
  const int w = std::max(text.width + 58, (buttonWidth_ + kButtonGap) * buttonCount_ + kButtonGap);
  // Height is the taller of text and icon, plus 31, plus another 31 only when there are buttons.
  const int h = std::max(text.height, kIconSize) + 31 + (buttonCount_ > 0 ? 31 : 0);
  place(0, 0, w, h, true);
  if (autoCloseTime_ != 0) setEvents(kTimerEvents);
}

SharedHandle<MessageBox> MessageBox::open(FormWindow& parent, const String& title, const String& message,
                                          std::uint32_t icon, std::uint32_t autoCloseMs, bool exitCloses,
                                          int defaultButton, const std::array<String, kMaxButtons>& buttonTexts) {
  SharedHandle<MessageBox> box =
      makeShared<MessageBox>(parent, title, message, icon, autoCloseMs, exitCloses, defaultButton, buttonTexts);
  if (!box || !announce(box)) return {};
  return box;
}

void MessageBox::createControls() {
  setControls(slots_.data(), navigation_.data(), buttonCount_);
  // The row spans the buttons and the gaps between them, and its left edge centres it in the
  // frame: two buttons of width 51 make a 108-pixel row, which in a 200-pixel-wide frame starts 46
  // pixels in.
  const int row = buttonCount_ * buttonWidth_ + (buttonCount_ - 1) * kButtonGap;
  const int left = frame().x1 + (frame().x2 - frame().x1 + 1 - row) / 2;
  const int top = buttonTop();
  for (int i = 0; i < buttonCount_; ++i) {
    const int x = left + i * (buttonWidth_ + kButtonGap);
    SharedHandle<Widget> button(new PushButton(canvasHandle(), Rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                                                                    static_cast<std::int16_t>(x + buttonWidth_ - 1),
                                                                    static_cast<std::int16_t>(top + kButtonHeight - 1)}));
    if (button) {
      button->setFont(kFont);
      button->setText(buttonText_[static_cast<std::size_t>(i)]);
    }
    placeControl(i, std::move(button));
    // Up and down keep the focus on the same button; left and right move one button along and stop
    // at the ends instead of wrapping.
    setNavigation(i, i, i, std::max(i - 1, 0), std::min(i + 1, buttonCount_ - 1));
  }
  setFocus(defaultSlot_);
}

void MessageBox::activated() {
  FormWindow::activated();
  if (autoCloseTime_ == 0 || ports().events == nullptr) return;
  // The timer is tagged with the low 16 bits of the window's handle serial, and deactivated
  // cancels it by the same tag.
  timerTag_ = static_cast<std::uint16_t>(handle().serial);
  ports().events->startWindowTimer(autoCloseTime_, timerTag_);
  timerRunning_ = 1;
}

void MessageBox::deactivated() {
  if (timerRunning_ == 0) return;
  timerRunning_ = 0;
  ports().events->cancelWindowTimer(timerTag_);
}

void MessageBox::tick(std::uint32_t event) {
  if (event != EventOwnTimer || timerRunning_ == 0) return;
  // The flag is cleared before closing, so a later deactivated does not cancel a timer that has
  // already run out.
  timerRunning_ = 0;
  requestClose();
}

void MessageBox::paint() {
  FormWindow::paint();
  if (!canvasHandle()) return;
  Canvas& c = canvas();
  c.setFont(kFont);
  c.selectImageGroup(0);
  c.drawImage(frame().x1 + 9, frame().y1 + 22, static_cast<std::int32_t>(icon_), false, false);
  const int bandTop = frame().y1 + 13;
  const int bandBottom = buttonCount_ > 0 ? buttonTop() : frame().y2;
  // The message is centred vertically in the band from 13 pixels below the frame top down to the
  // button row's top, or to the frame's bottom when there are no buttons.
  c.drawText(frame().x1 + 49, (bandTop + bandBottom) / 2, message_, TextCentreY);
}

void MessageBox::report(std::uint32_t value) {
  if (FormWindow* p = parent()) p->reportResult(value);
}

void MessageBox::controlCommitted(int slot) {
  requestClose();
  report(buttonValue(slot));
}

void MessageBox::keyExit(bool pressed) {
  // EXIT reaches the trigger on release, unlike the other keys, which feed it on press.
  if (!pressed) feed(KeyExit);
  if (pressed) return;
  if (exitCloses_ == 0) {
    refuseKey();
    return;
  }
  requestClose();
  if (buttonCount_ > 0) report(0);
}

void MessageBox::feed(KeyCode key) {
  if (trigger_.feed(key)) openWindow(trigger_.window());
}

// Every press of these keys goes to the trigger first, then to its normal action.
void MessageBox::keyUp(bool pressed) {
  if (pressed) feed(KeyUp);
  FormWindow::keyUp(pressed);
}
void MessageBox::keyDown(bool pressed) {
  if (pressed) feed(KeyDown);
  FormWindow::keyDown(pressed);
}
void MessageBox::keyLeft(bool pressed) {
  if (pressed) feed(KeyLeft);
  FormWindow::keyLeft(pressed);
}
void MessageBox::keyRight(bool pressed) {
  if (pressed) feed(KeyRight);
  FormWindow::keyRight(pressed);
}
void MessageBox::keyMenu(bool pressed) {
  if (pressed) feed(KeyMenu);
  FormWindow::keyMenu(pressed);
}
void MessageBox::keyEnter(bool pressed) {
  if (pressed) feed(KeyEnter);
  FormWindow::keyEnter(pressed);
}
void MessageBox::keyPages(bool pressed) {
  if (pressed) feed(KeyPages);
  FormWindow::keyPages(pressed);
}
void MessageBox::keyZoomIn(bool pressed) {
  if (pressed) feed(KeyZoomIn);
  FormWindow::keyZoomIn(pressed);
}
void MessageBox::keyZoomOut(bool pressed) {
  if (pressed) feed(KeyZoomOut);
  FormWindow::keyZoomOut(pressed);
}

}  // namespace r50

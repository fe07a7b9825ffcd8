/*
 * Builds the update screen's three controls from its layout, subscribes to the update status
 * event, and on creation clears the menus and all other windows and has the event generator
 * release its kept records. Each paint reads the status once, feeds the bar its percent, lets the
 * form paint its controls and then draws the status line over them. statusText and percent are
 * static and depend only on the status passed in.
 */
#include "pages/system/SoftwareUpdatePage.h"

#include <charconv>

#include "servers/MenuPort.h"
#include "services/EventGeneratorMessages.h"
#include "services/EventsPort.h"
#include "ui/controls/ProgressBar.h"

namespace r50 {

namespace {

// The only event the screen subscribes to.
constexpr std::uint32_t kEvents[] = {EventUpdateStatus};

void appendDecimal(String& text, std::uint32_t value) {
  // Ten characters fit the largest 32-bit value, 4294967295, so to_chars cannot run out of room;
  // it writes no terminator, so the length is taken from written.ptr.
  char digits[10];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  text.append(String(digits, static_cast<int>(written.ptr - digits)));
}

}  // namespace

SoftwareUpdatePage::SoftwareUpdatePage(const WindowArgs& args)
    : FormWindow(args, 0, 0, kWidth, kHeight, false) {
  setEvents(kEvents);
}

SharedHandle<FormWindow> SoftwareUpdatePage::make(const WindowArgs& args) {
  return makeShared<SoftwareUpdatePage>(args);
}

void SoftwareUpdatePage::createControls() {
  // No navigation table: nothing takes the focus and the arrows move nothing.
  setControls(slots_.data(), nullptr, kSlots);
  buildControls(kLayout);
}

void SoftwareUpdatePage::afterCreate() {
  setFocus(-1);
  // Each port is optional: without the menu or events port that step is skipped, but the other
  // windows are still closed.
  if (ports().menus != nullptr) ports().menus->closeMenus(ownerQueue());
  manager().closeAllWindows();
  if (ports().events != nullptr) ports().events->releaseKeptRecords();
}

UpdateStatus SoftwareUpdatePage::status() const {
  return ports().events != nullptr ? ports().events->updateStatus() : UpdateStatus{};
}

String SoftwareUpdatePage::statusText(const UpdateStatus& status, std::uint32_t language) {
  String text;
  // In progress takes precedence over the failure flags: 12 of 100 bytes shows "12/100".
  if (status.inProgress != 0) {
    appendDecimal(text, status.bytesDone);
    text.append(String("/"));
    appendDecimal(text, status.bytesTotal);
  } else if (status.wrongProduct != 0) {
    // "Wrong product (3,1 != 2,47)": the image's pair, then this unit's.
    text = strings::kUpdateWrongProduct.text(static_cast<int>(language));
    text.append(String(" ("));
    appendDecimal(text, status.productFamily);
    text.append(String(","));
    appendDecimal(text, status.productModel);
    text.append(String(" != "));
    appendDecimal(text, kUnitProductFamily);
    text.append(String(","));
    appendDecimal(text, kUnitProductModel);
    text.append(String(")"));
  } else {
    // Neither in progress nor wrong product: the CRC failure text.
    text = strings::kUpdateCrcFailed.text(static_cast<int>(language));
  }
  return text;
}

std::int16_t SoftwareUpdatePage::percent(const UpdateStatus& status) {
  // The zero-total check keeps the division below from dividing by zero.
  if (status.inProgress == 0 || status.bytesTotal == 0) return 0;
  // Widening to 64 bits keeps bytesDone * 100 from overflowing: 50,000,000 of 100,000,000 bytes
  // gives 5,000,000,000 / 100,000,000 = 50. Done above total, e.g. 150 of 100, would give 150 and
  // is capped to 100.
  const std::uint64_t share = std::uint64_t{status.bytesDone} * 100 / status.bytesTotal;
  return static_cast<std::int16_t>(share > 100 ? 100 : share);
}

void SoftwareUpdatePage::paint() {
  // Read once so the bar and the text in one paint show the same status.
  const UpdateStatus now = status();
  // When the bar slot does not hold a ProgressBar, the bar update is skipped.
  if (auto* bar = dynamic_cast<ProgressBar*>(control(kBarSlot))) bar->setPercent(percent(now));
  // Controls are painted first so the status text lies on top of them.
  FormWindow::paint();
  if (!canvasHandle()) return;
  Canvas& c = canvas();
  c.setFont(kStatusFont);
  c.drawText(frame().x1 + kStatusInset, frame().y1 + kStatusInset, statusText(now, language()), kStatusFlags);
}

// Every key but WPT and PWR is refused: nothing may leave the screen while new software loads.
void SoftwareUpdatePage::refuseOnPress(bool pressed) {
  if (pressed) refuseOnce();
}

void SoftwareUpdatePage::keyUp(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyDown(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyLeft(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyRight(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyEnter(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyExit(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyPages(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyMenu(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyZoomIn(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyZoomOut(bool pressed) { refuseOnPress(pressed); }
void SoftwareUpdatePage::keyZoomPair(bool pressed) { refuseOnPress(pressed); }
// keyWaypoint and keyPower are not overridden, so those keys keep the base window's handling.
void SoftwareUpdatePage::keyNone(bool pressed) { refuseOnPress(pressed); }

}  // namespace r50

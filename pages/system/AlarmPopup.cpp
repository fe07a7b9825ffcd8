#include "pages/system/AlarmPopup.h"

#include <algorithm>

#include "graphics/GraphicsRegistry.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/AlarmStrings.h"
#include "services/AlarmsPort.h"

namespace r50 {

namespace {

constexpr int kMinTextWidth = 31;
constexpr int kExtraWidth = 25;
constexpr int kExtraHeight = 49;
// The title bar's last row, below which the text is centred.
constexpr int kTitleBottom = 16;

}  // namespace

AlarmPopup::AlarmPopup(const WindowArgs& args)
    : FormWindow(args, 0, 0, kMinTextWidth + kExtraWidth, kExtraHeight, true) {
  setTitle(strings::kAlarmTitle.text(static_cast<int>(args.language)));
  AlarmShown shown;
  hasAlarm_ = ports().alarms->head(shown);
  if (!hasAlarm_) return;
  sequence_ = shown.sequence;
  TextSize size;
  if (!canvasHandle() || canvas().registry().wrapText(kTextFont, shown.text, kWrapWidth, text_, size) != 0) return;
  laidOut_ = true;
  place(0, 0, std::max(size.width, kMinTextWidth) + kExtraWidth, size.height + kExtraHeight, true);
}

SharedHandle<FormWindow> AlarmPopup::make(const WindowArgs& args) {
  if (args.ports.alarms == nullptr) return {};
  return makeShared<AlarmPopup>(args);
}

// A pop-up with nothing to show closes; one whose text could not be laid out ends its alarm
// instead of showing it.
void AlarmPopup::activated() {
  FormWindow::activated();
  if (!hasAlarm_) {
    requestClose();
  } else if (!laidOut_) {
    dismiss();
  }
}

void AlarmPopup::paint() {
  drawFrame(true);
  if (!canvasHandle() || !laidOut_) return;
  Canvas& c = canvas();
  const Rect& f = frame();
  c.setFont(kTextFont);
  c.drawText((f.x1 + f.x2 + 1) / 2, (f.y1 + kTitleBottom + f.y2) / 2, text_, TextCentreX | TextCentreY);
}

void AlarmPopup::keyEnter(bool pressed) {
  if (!pressed) dismiss();
}

void AlarmPopup::keyExit(bool pressed) {
  if (!pressed) dismiss();
}

// The window's own close goes to the group manager first, so that the open request the alarms
// server sends for a following head comes after it and is not undone by it.
void AlarmPopup::dismiss() {
  requestClose();
  if (dismissed_ || !hasAlarm_) return;
  dismissed_ = true;
  ports().alarms->dismiss(sequence_);
}

}  // namespace r50

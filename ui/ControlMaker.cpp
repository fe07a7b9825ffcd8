/*
 * Builds controls through a fixed table of makers, searched by kind, and checks a layout for
 * records that no maker serves. Both go through controlMaker, so a kind can be built only when its
 * maker is in the table.
 */
#include "ui/ControlMaker.h"

#include "ui/controls/CheckBox.h"
#include "ui/controls/GroupFrame.h"
#include "ui/controls/Label.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"

namespace r50 {

namespace {

// Every kind that has a maker. A new control kind adds its maker here.
constexpr const ControlMaker* kMakers[] = {
    &GroupFrame::kMaker, &Label::kMaker,    &ProgressBar::kMaker, &ScrollBar::kMaker,
    &PushButton::kMaker, &CheckBox::kMaker, &RadioButton::kMaker,
};

}  // namespace

const ControlMaker* controlMaker(ControlKind kind) {
  for (const ControlMaker* maker : kMakers) {
    // The first entry with the kind wins, so a second maker for the same kind would never be
    // reached.
    if (maker->kind == kind) return maker;
  }
  return nullptr;
}

SharedHandle<Widget> makeControl(ControlKind kind, const SharedHandle<Canvas>& canvas, const Rect& rect,
                                 std::int8_t extra) {
  const ControlMaker* maker = controlMaker(kind);
  return maker != nullptr ? maker->make(ControlArgs{canvas, rect, extra}) : SharedHandle<Widget>();
}

LayoutFault firstKindWithoutMaker(FormLayout layout) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const FormLayoutRecord& record = layout[i];
    if (makesNoControl(record.kind) || controlMaker(record.kind) != nullptr) continue;
    // Example: Title, Label, then ListBox in slot 3 gives record 2, slot 3, ListBox, the Title
    // being skipped; with no such record, an empty layout included, record stays -1.
    return LayoutFault{static_cast<std::int16_t>(i), record.slot, record.kind};
  }
  return {};
}

}  // namespace r50

#include "ui/ControlMaker.h"

#include "ui/controls/CheckBox.h"
#include "ui/controls/GroupFrame.h"
#include "ui/controls/Label.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"

namespace r50 {

SharedHandle<Widget> makeControl(ControlKind kind, const SharedHandle<Canvas>& canvas, const Rect& rect) {
  switch (kind) {
    case ControlKind::GroupFrame:
      return makeShared<GroupFrame>(canvas, rect);
    case ControlKind::Label:
      return makeShared<Label>(canvas, rect);
    case ControlKind::ProgressBar:
      return makeShared<ProgressBar>(canvas, rect);
    case ControlKind::ScrollBar:
      return makeShared<ScrollBar>(canvas, rect);
    case ControlKind::PushButton:
      return makeShared<PushButton>(canvas, rect);
    case ControlKind::CheckBox:
      return makeShared<CheckBox>(canvas, rect);
    case ControlKind::RadioButton:
      return makeShared<RadioButton>(canvas, rect);
    default:
      return {};
  }
}

}  // namespace r50

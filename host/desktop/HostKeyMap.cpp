/*
 * Turns a Qt key event into the HostKey that the button table matches against; any key the switch
 * does not name gives HostKey::None.
 */
#include "host/desktop/HostKeyMap.h"

#include <QKeyEvent>

namespace r50::desktop {

HostKey hostKeyOf(const QKeyEvent& event) {
  // Qt marks number pad keys with KeypadModifier; only minus and plus check it, so the main
  // keyboard's minus and plus give None, while Return and the pad's Enter both give Enter.
  const bool numberPad = event.modifiers().testFlag(Qt::KeypadModifier);
  switch (event.key()) {
    case Qt::Key_Up:
      return HostKey::Up;
    case Qt::Key_Down:
      return HostKey::Down;
    case Qt::Key_Left:
      return HostKey::Left;
    case Qt::Key_Right:
      return HostKey::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return HostKey::Enter;
    case Qt::Key_Escape:
      return HostKey::Escape;
    case Qt::Key_F1:
      return HostKey::F1;
    case Qt::Key_F2:
      return HostKey::F2;
    case Qt::Key_F3:
      return HostKey::F3;
    case Qt::Key_End:
      return HostKey::End;
    case Qt::Key_Minus:
      return numberPad ? HostKey::PadMinus : HostKey::None;
    case Qt::Key_Plus:
      return numberPad ? HostKey::PadPlus : HostKey::None;
    case Qt::Key_A:
      return HostKey::LetterA;
    case Qt::Key_Z:
      return HostKey::LetterZ;
    default:
      return HostKey::None;
  }
}

}  // namespace r50::desktop

#pragma once

#include "host/desktop/KeyButtonTable.h"

class QKeyEvent;

namespace r50::desktop {

// The faceplate key a host key event stands for: arrows, Return or Enter, Esc, F1 to F3, End,
// the number pad's minus and plus (not the main keyboard's), and the letters A and Z.
HostKey hostKeyOf(const QKeyEvent& event);

}  // namespace r50::desktop

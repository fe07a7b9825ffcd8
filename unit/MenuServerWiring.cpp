/*
 * Runs the menu server's registration first, then gives Reset Options that same menu server.
 */
#include "unit/MenuServerWiring.h"

#include "servers/MenuServer.h"
#include "services/ResetOptions.h"

namespace r50 {

void unitMenuServerEntry(void* registration) {
  menuServerEntry(registration);
  setResetOptionsMenus(&menuServer());
}

}  // namespace r50

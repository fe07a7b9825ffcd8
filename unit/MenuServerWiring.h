#pragma once

namespace r50 {

// The unit's MenuServer row: registers the menu server (servers/MenuServer.h) and hands Reset
// Options (services/ResetOptions.h) the menu server's way of closing the menus.
void unitMenuServerEntry(void* registration);

}  // namespace r50

#pragma once

// The ports of the device's own servers, for page tests that drive those servers by hand.
#include "graphics/GraphicsRegistry.h"
#include "servers/MenuServer.h"
#include "servers/ModeServer.h"
#include "services/Alarms.h"
#include "services/EventGenerator.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"
#include "ui/ScreenPorts.h"

namespace r50::test {

inline ScreenPorts devicePorts() {
  ScreenPorts ports;
  ports.store = &dataStorage();
  ports.graphics = &graphicsRegistry();
  ports.events = &eventGenerator();
  ports.sonar = &sonarEngine();
  ports.menus = &menuServer();
  ports.modes = &modeServer();
  ports.alarms = &alarms();
  return ports;
}

}  // namespace r50::test

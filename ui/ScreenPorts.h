#pragma once

namespace r50 {

class AlarmsPort;
class DataStorage;
class EventsPort;
class GraphicsRegistry;
class MenuPort;
class ModeServer;
class SonarPort;

// What a screen is handed at its making: one port for each service it may use. The unit hands
// every window the same set (unit/); a screen test hands a page fakes of the ports it uses and
// leaves the rest null. A window never reaches a server any other way, and the group manager
// only through requests to its owner queue.
struct ScreenPorts {
  // The settings store and the graphics registry (images, palettes).
  DataStorage* store = nullptr;
  GraphicsRegistry* graphics = nullptr;
  // The event generator: events, the windows' timer, the latest measurements.
  EventsPort* events = nullptr;
  // The sonar engine: chart views and sonar settings.
  SonarPort* sonar = nullptr;
  // The menu server: menus, page menu items, pane resizing.
  MenuPort* menus = nullptr;
  // The mode server's catalogue of modes and pages.
  ModeServer* modes = nullptr;
  // The alarm list the alarm pop-up shows.
  AlarmsPort* alarms = nullptr;
};

}  // namespace r50

#pragma once

// Helpers of the window tests: a stand-in for the group manager's queue that writes down every
// request a window posts, and fakes of the event generator's and the menu server's ports that
// write down subscriptions, timers and menus.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kernel/MessageQueue.h"
#include "servers/GroupManagerRequests.h"
#include "servers/MenuPort.h"
#include "services/EventSubscriber.h"
#include "services/EventsPort.h"
#include "ui/FormWindow.h"

namespace r50::test {

inline std::string identityText(const WindowIdentity& id) {
  return std::to_string(id.category) + "." + std::to_string(id.group) + "." + std::to_string(id.id);
}

// The group manager's queue: the windows post to it, the test reads what arrived.
class RequestLog {
 public:
  QueueId id() const { return queue_.id(); }

  // The requests that arrived since the last call, one short line each.
  std::vector<std::string> take() {
    std::vector<std::string> lines;
    SharedHandle<Message> m;
    while (queue_.get(m) == ResultOk) lines.push_back(describe(*m));
    return lines;
  }

  static std::string describe(const Message& m) {
    if (m.componentId != GroupManagerId) return "other";
    if (const auto* r = dynamic_cast<const WindowIdentityMessage*>(&m)) {
      return std::string(m.code == OpenWindowCode ? "Open " : "Close ") + identityText(r->identity);
    }
    if (const auto* r = dynamic_cast<const WordMessage*>(&m); r != nullptr && m.code == RequestRedrawCode) {
      return "Redraw " + std::to_string(r->value);
    }
    if (const auto* r = dynamic_cast<const KeyRepeatMessage*>(&m)) {
      return "Repeat " + std::to_string(r->key) + " " + std::to_string(r->enabled) + " " + std::to_string(r->interval);
    }
    if (m.code == WindowChangedCode) return "Changed";
    if (const auto* r = dynamic_cast<const WindowOpenedMessage*>(&m)) {
      const auto* window = dynamic_cast<const FormWindow*>(r->window.get());
      return "Opened " + identityText(r->identity) + " #" + std::to_string(window ? window->handle().serial : 0);
    }
    if (m.code == RefuseKeyCode) return "Refuse";
    if (m.code == StartInterfaceCode) return "Start";
    return "code " + std::to_string(m.code);
  }

 private:
  MessageQueue queue_;
};

// The event generator as the windows reach it: it writes subscriptions and the windows' timer into
// a log and fires events to its subscribers as the event generator does. Its readings and newest
// column are what the test sets.
class FakeEvents final : public EventsPort {
 public:
  explicit FakeEvents(std::vector<std::string>& log) : log_(log) {}
  bool subscribe(EventSubscriber& window) override {
    subscribers.push_back(&window);
    log_.push_back("subscribe");
    return true;
  }
  bool unsubscribe(EventSubscriber& window) override {
    std::erase(subscribers, &window);
    log_.push_back("unsubscribe");
    return true;
  }
  void startWindowTimer(std::uint32_t ms, std::uint16_t tag) override {
    log_.push_back("timer " + std::to_string(ms) + " tag " + std::to_string(tag));
  }
  void cancelWindowTimer(std::uint16_t tag) override { log_.push_back("cancel tag " + std::to_string(tag)); }
  SensorReadings readings() override { return now; }
  SharedHandle<ColumnDataMessage> latestColumn() override { return column; }
  void releaseKeptRecords() override {
    column.reset();
    log_.push_back("release kept records");
  }
  UpdateStatus updateStatus() override { return update; }

  // Fires an event as the event generator does: every subscriber that wants it is notified.
  void fire(std::uint32_t event) {
    const std::vector<EventSubscriber*> snapshot = subscribers;
    for (EventSubscriber* s : snapshot) {
      if (s->wantsEvent(event)) s->notify(event);
    }
  }

  std::vector<EventSubscriber*> subscribers;
  SensorReadings now;
  SharedHandle<ColumnDataMessage> column;
  UpdateStatus update;

 private:
  std::vector<std::string>& log_;
};

// The menu server as the windows reach it: the menus opened and closed go into a log, the page's
// menu items into a list; pane resizing is a flag that the test sets, and a border never moves.
class FakeMenus final : public MenuPort {
 public:
  explicit FakeMenus(std::vector<std::string>& log) : log_(log) {}
  void openMenu(std::int32_t menu, QueueId) override { log_.push_back("menu " + std::to_string(menu)); }
  void closeMenus(QueueId) override { log_.push_back("close menus"); }
  void clearExtraItems() override { items.clear(); }
  void addExtraItem(const WindowIdentity& item, std::uint16_t tag) override { items.emplace_back(item, tag); }
  bool paneResize() const override { return resizing; }
  void setPaneResize(bool on) override { resizing = on; }
  bool canResize(int, QueueId) const override { return false; }
  bool resizePanes(QueueId, int step, int) override {
    log_.push_back("resize " + std::to_string(step));
    return false;
  }
  void drawResizeArrows(bool, bool, int, int, int, int, Canvas&) const override {}

  std::vector<std::pair<WindowIdentity, std::uint16_t>> items;
  bool resizing = false;

 private:
  std::vector<std::string>& log_;
};

// The event generator and the menu server as the windows reach them, writing one log; ports()
// hands them to a window.
struct FakeServers {
  ScreenPorts ports() {
    ScreenPorts handed;
    handed.events = &events;
    handed.menus = &menus;
    return handed;
  }
  void fire(std::uint32_t event) { events.fire(event); }

  std::vector<std::string> log;
  FakeEvents events{log};
  FakeMenus menus{log};
};

}  // namespace r50::test

#pragma once

// Helpers of the window tests: a stand-in for the group manager's queue that writes down every
// request a window posts, and stand-in servers that write down subscriptions, timers and menus.
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/MessageQueue.h"
#include "services/EventSubscriber.h"
#include "servers/GroupManagerRequests.h"
#include "ui/FormWindow.h"
#include "ui/WindowServices.h"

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

// The event generator and the menu server as the windows reach them.
class FakeServices final : public WindowServices {
 public:
  void subscribe(EventSubscriber& window) override {
    subscribers.push_back(&window);
    log.push_back("subscribe");
  }
  void unsubscribe(EventSubscriber& window) override {
    std::erase(subscribers, &window);
    log.push_back("unsubscribe");
  }
  void startOneShot(std::uint32_t ms, std::uint16_t tag) override {
    log.push_back("timer " + std::to_string(ms) + " tag " + std::to_string(tag));
  }
  void cancelOneShot(std::uint16_t tag) override { log.push_back("cancel tag " + std::to_string(tag)); }
  void openMenu(std::int32_t menu) override { log.push_back("menu " + std::to_string(menu)); }

  // Fires an event as the event generator does: every subscriber that wants it is notified.
  void fire(std::uint32_t event) {
    const std::vector<EventSubscriber*> snapshot = subscribers;
    for (EventSubscriber* s : snapshot) {
      if (s->wantsEvent(event)) s->notify(event);
    }
  }

  std::vector<EventSubscriber*> subscribers;
  std::vector<std::string> log;
};

}  // namespace r50::test

#pragma once

#include <array>
#include <cstdint>

#include "foundation/HandleList.h"
#include "foundation/SubscriberList.h"
#include "kernel/Message.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"

namespace r50 {

// Three numbers a server publishes about itself with its registration.
using ComponentInfo = std::array<std::uint16_t, 3>;

// The message that tells a subscriber who the first provider of a component is now (component
// 1, the component server's protocol, code 1). A component without a provider is announced with
// no queue and zero info.
class ProviderNotification final : public Message {
 public:
  static constexpr std::uint16_t kCode = 1;
  ProviderNotification(std::uint32_t component, QueueId queue, ComponentInfo componentInfo)
      : Message(1, kCode), providerComponent(component), provider(queue), info(componentInfo) {}
  std::uint32_t providerComponent;
  QueueId provider;
  ComponentInfo info;
};

// Where servers make themselves known and clients find them: for each component id (0..99) the
// list of its providers, the first of which is the one clients use, and the subscribers that
// want to hear when that first provider changes.
class ComponentDirectory {
 public:
  static constexpr std::uint32_t kComponents = 100;
  static constexpr std::int16_t kSubscriberCapacity = 50;
  // How long a notification may wait for room in the subscriber's queue.
  static constexpr std::int32_t kNotifyTimeoutMs = 12000;

  ComponentDirectory();
  ComponentDirectory(const ComponentDirectory&) = delete;
  ComponentDirectory& operator=(const ComponentDirectory&) = delete;

  // Adds a provider of `component` (once per queue): 0, or 1 for a component id of 100 or more.
  // Subscribers hear of it when it is now the first provider.
  std::uint32_t registerProvider(std::uint32_t component, std::uint8_t kind, QueueId queue,
                                 ComponentInfo info);
  // The first provider of `component`: 0, or 1 with no queue and zero info when there is none.
  // The provider's kind too, when asked for.
  std::uint32_t lookup(std::uint32_t component, QueueId& queue, ComponentInfo& info,
                       std::uint8_t* kind = nullptr);
  // `subscriber` hears of every change of the first provider of `component`, and at once of the
  // current one if there is one. A subscription beyond the list's capacity is lost.
  void subscribe(std::uint32_t component, QueueId subscriber);

 private:
  struct Provider : HeapObject {
    Provider(std::uint8_t providerKind, QueueId providerQueue, ComponentInfo providerInfo)
        : kind(providerKind), queue(providerQueue), info(providerInfo) {}
    std::uint8_t kind;
    QueueId queue;
    ComponentInfo info;
    ListLinks<Provider> links;
  };

  static void notify(QueueId subscriber, std::uint32_t component, const Provider* provider);

  std::array<HandleList<Provider>, kComponents> providers_;
  Mutex mutex_;
  SubscriberList<> subscribers_;
};

// The device's one directory.
ComponentDirectory& componentDirectory();

}  // namespace r50

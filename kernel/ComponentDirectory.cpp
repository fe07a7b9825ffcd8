#include "kernel/ComponentDirectory.h"

#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

namespace {
// Built before main: an interrupt bracket may be the first to look a server up, and a first-use
// construction there could wait on a guard held by the task it stopped.
ComponentDirectory theDirectory;
}  // namespace

ComponentDirectory& componentDirectory() { return theDirectory; }

ComponentDirectory::ComponentDirectory() : subscribers_(kSubscriberCapacity) {}

void ComponentDirectory::notify(QueueId subscriber, std::uint32_t component,
                                const Provider* provider) {
  auto* message =
      provider != nullptr
          ? new ProviderNotification(component, provider->queue, provider->info)
          : new ProviderNotification(component, QueueId::none(), ComponentInfo{0, 0, 0});
  // Undeliverable notifications are lost: the subscriber's queue is gone or full.
  queueDirectory().send(subscriber, SharedHandle<Message>(message), kNotifyTimeoutMs);
}

std::uint32_t ComponentDirectory::registerProvider(std::uint32_t component, std::uint8_t kind,
                                                   QueueId queue, ComponentInfo info) {
  if (component >= kComponents) return 1;
  Mutex::Guard guard(mutex_);
  HandleList<Provider>& providers = providers_[component];
  const Provider* firstBefore = providers.first();
  bool known = false;
  for (Provider* p = providers.first(); p != nullptr; p = HandleList<Provider>::next(*p)) {
    known = known || p->queue == queue;
  }
  if (!known) {
    auto* provider = new Provider(kind, queue, info);
    if (provider != nullptr) {
      // Under the kernel lock too, so that an interrupt bracket, which holds it throughout,
      // never finds the list half-changed.
      KernelLock::Guard consistent(kernelLock());
      providers.append(SharedHandle<Provider>(provider));
    }
  }
  const Provider* first = providers.first();
  if (first != firstBefore) {
    for (std::int16_t i = 0; i < subscribers_.count(); ++i) {
      if (subscribers_.entry(i).tag == component) notify(subscribers_.entry(i).queue, component, first);
    }
  }
  return 0;
}

std::uint32_t ComponentDirectory::lookup(std::uint32_t component, QueueId& queue,
                                         ComponentInfo& info, std::uint8_t* kind) {
  queue = QueueId::none();
  info = ComponentInfo{0, 0, 0};
  if (kind != nullptr) *kind = 0;
  if (component >= kComponents) return 1;
  // Providers change only under the kernel lock, so the kernel lock alone keeps the list still.
  // It is right both for tasks and inside an interrupt bracket, where the stopped task may own
  // the directory's mutex and an interrupt cannot wait for it.
  KernelLock::Guard guard(kernelLock());
  const Provider* first = providers_[component].first();
  if (first != nullptr) {
    queue = first->queue;
    info = first->info;
    if (kind != nullptr) *kind = first->kind;
  }
  return first != nullptr ? 0 : 1;
}

void ComponentDirectory::subscribe(std::uint32_t component, QueueId subscriber) {
  if (component >= kComponents) return;
  SharedHandle<Provider> first;
  {
    Mutex::Guard guard(mutex_);
    first.assign(providers_[component].first());
    subscribers_.add(component, subscriber);
  }
  if (first) notify(subscriber, component, first.get());
}

}  // namespace r50

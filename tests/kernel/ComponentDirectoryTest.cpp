// The component directory on its own: registration, look-up and provider notifications. No
// kernel runs; notifications land in plain queues.
#include <gtest/gtest.h>

#include "kernel/ComponentDirectory.h"
#include "kernel/MessageQueue.h"

namespace r50 {
namespace {

constexpr std::uint32_t kSonar = 20;

// Drains every waiting message from the subscriber queue and expects each to be a provider
// notification with componentId 1 and the notification code. It returns the announced provider
// queues in arrival order, so an empty result means nothing was sent.
std::vector<QueueId> announcedProviders(MessageQueue& subscriber) {
  std::vector<QueueId> providers;
  for (SharedHandle<Message> m; subscriber.get(m) == ResultOk;) {
    auto* notification = dynamic_cast<ProviderNotification*>(m.get());
    EXPECT_NE(notification, nullptr);
    EXPECT_EQ(m->componentId, 1u);
    EXPECT_EQ(m->code, ProviderNotification::kCode);
    if (notification != nullptr) providers.push_back(notification->provider);
  }
  return providers;
}

// Looking up an unregistered component answers 1 and leaves queue at none. A second provider is
// accepted with 0, but lookup keeps giving the first one's queue, info and kind. Component 100 is
// refused with 1 and stays unfound.
TEST(ComponentDirectory, TheFirstProviderIsFoundWithItsKindAndInfo) {
  ComponentDirectory directory;
  QueueId queue;
  ComponentInfo info;
  std::uint8_t kind = 0;
  EXPECT_EQ(directory.lookup(kSonar, queue, info), 1u);
  EXPECT_EQ(queue, QueueId::none());
  EXPECT_EQ(directory.registerProvider(kSonar, 0x80, QueueId{3, 9}, {1, 2, 3}), 0u);
  EXPECT_EQ(directory.registerProvider(kSonar, 0x40, QueueId{4, 9}, {4, 5, 6}), 0u);
  EXPECT_EQ(directory.lookup(kSonar, queue, info, &kind), 0u);
  EXPECT_EQ(queue, (QueueId{3, 9}));
  EXPECT_EQ(info, (ComponentInfo{1, 2, 3}));
  EXPECT_EQ(kind, 0x80);
  EXPECT_EQ(directory.registerProvider(100, 0x80, QueueId{3, 9}, {}), 1u);
  EXPECT_EQ(directory.lookup(100, queue, info), 1u);
}

TEST(ComponentDirectory, SubscribersHearOnlyOfChangesOfTheFirstProvider) {
  ComponentDirectory directory;
  MessageQueue early, late;
  directory.subscribe(kSonar, early.id());
  EXPECT_TRUE(announcedProviders(early).empty()) << "no provider yet: nothing to tell";

  directory.registerProvider(kSonar, 0x80, QueueId{3, 9}, {1, 0, 0});
  EXPECT_EQ(announcedProviders(early), std::vector<QueueId>{(QueueId{3, 9})});

  // Neither a repeated registration nor a second provider changes the first provider, so early
  // hears nothing more.
  directory.registerProvider(kSonar, 0x80, QueueId{3, 9}, {1, 0, 0});  // the same queue again
  directory.registerProvider(kSonar, 0x80, QueueId{5, 9}, {1, 0, 0});  // a second provider
  EXPECT_TRUE(announcedProviders(early).empty());

  // Subscribing after a provider exists sends the current provider straight away, and a
  // registration for component 21 reaches only its own subscribers.
  directory.subscribe(kSonar, late.id());
  EXPECT_EQ(announcedProviders(late), std::vector<QueueId>{(QueueId{3, 9})}) << "told at once";
  directory.subscribe(21, late.id());
  directory.registerProvider(21, 0x80, QueueId{7, 1}, {});
  EXPECT_EQ(announcedProviders(late), std::vector<QueueId>{(QueueId{7, 1})});
  EXPECT_TRUE(announcedProviders(early).empty()) << "only subscribers of that component hear";
}

}  // namespace
}  // namespace r50

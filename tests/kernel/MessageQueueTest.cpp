// The queue directory's bookkeeping, without a running kernel: nothing here blocks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"

namespace r50 {
namespace {

// Each call makes a new message for component 42, held only by the returned handle, so the holder
// counts checked below start at one.
SharedHandle<Message> message(std::uint16_t code = 7) {
  return SharedHandle<Message>(new Message(42, code));
}

// The directory is one shared instance; countBefore is read as each test's fixture is built, and
// TearDown checks the count is back to it, so every queue a test makes must be gone by its end.
class QueueDirectoryTest : public ::testing::Test {
 protected:
  QueueDirectory& directory = queueDirectory();
  void TearDown() override { EXPECT_EQ(directory.queueCount(), countBefore) << "a queue leaked"; }
  std::uint16_t countBefore = queueDirectory().queueCount();
};

TEST_F(QueueDirectoryTest, AMessageReachesItsQueueInOrderAndIsTakenOnce) {
  MessageQueue queue;
  EXPECT_EQ(directory.send(queue.id(), message(1)), ResultOk);
  EXPECT_EQ(directory.send(queue.id(), message(2)), ResultOk);
  EXPECT_EQ(queue.count(), 2);
  EXPECT_EQ(queue.wait(-1), ResultOk) << "a queue that holds a message does not wait";
  SharedHandle<Message> out;
  ASSERT_EQ(queue.get(out), ResultOk);
  EXPECT_EQ(out->code, 1);
  // The directory stamps each delivered message with the slot of the queue it was addressed to.
  EXPECT_EQ(out->destinationIndex, queue.id().slot);
  ASSERT_EQ(queue.get(out), ResultOk);
  EXPECT_EQ(out->code, 2);
  // On an empty queue get returns ResultQueueEmpty and also empties the out handle.
  EXPECT_EQ(queue.get(out), ResultQueueEmpty);
  EXPECT_FALSE(out) << "get drops what the out handle held";
}

TEST_F(QueueDirectoryTest, AStaleIdIsRefusedEvenWhenItsSlotHoldsANewerQueue) {
  QueueId old;
  {
    MessageQueue gone;
    old = gone.id();
  }
  // Fill the slots until the freed one is taken again.
  std::vector<std::unique_ptr<MessageQueue>> queues;
  // The size bound makes the ASSERT below fail, instead of the loop running on, if the freed slot
  // is never given out again.
  do {
    queues.push_back(std::make_unique<MessageQueue>());
  } while (queues.back()->id().slot != old.slot && queues.size() < QueueDirectory::kSlots);
  ASSERT_EQ(queues.back()->id().slot, old.slot);
  SharedHandle<Message> m = message();
  // The slot now holds a queue with a different id, so the old id is refused rather than delivered
  // by slot alone.
  EXPECT_EQ(directory.send(old, m), ResultNoQueue);
  EXPECT_EQ(queues.back()->count(), 0) << "the message reached a stranger";
  // A refused send keeps no reference to the message.
  EXPECT_EQ(sharedcount::holders(m.get()), 1) << "a refused message stays with its sender only";
  EXPECT_EQ(directory.send(QueueId{100, 0}, m), ResultNoQueue);
  EXPECT_EQ(directory.send(QueueId::none(), m), ResultNoQueue);
}

TEST_F(QueueDirectoryTest, TheHundredAndFirstQueueGetsNoSlotUntilAnotherGoes) {
  std::vector<std::unique_ptr<MessageQueue>> queues;
  // Queues are made until one is given QueueId::none() because no slot was free; kSlots + 1 bounds
  // the loop.
  while (queues.empty() || queues.back()->id() != QueueId::none()) {
    queues.push_back(std::make_unique<MessageQueue>());
    ASSERT_LE(queues.size(), QueueDirectory::kSlots + 1u);
  }
  auto& refused = *queues.back();
  EXPECT_EQ(directory.send(refused.id(), message()), ResultNoQueue);
  // The count includes the queue that got no slot, and the peak is at least the current count.
  EXPECT_EQ(directory.queueCount(), countBefore + queues.size()) << "counted though refused";
  EXPECT_GE(directory.peakQueueCount(), directory.queueCount());

  // Any queue that goes makes its slot the next one given out.
  const std::uint16_t freed = queues[37]->id().slot;
  queues[37].reset();
  MessageQueue next;
  EXPECT_EQ(next.id().slot, freed);
  EXPECT_EQ(directory.send(next.id(), message()), ResultOk);
}

TEST_F(QueueDirectoryTest, AForwardedMessageKeepsTheSlotItWasAddressedTo) {
  MessageQueue shared;
  MessageQueue own;
  own.setForward(shared.id());
  // The message lands in the queue that own forwards to, yet still names own's slot, and own's id
  // is recorded as the last destination.
  EXPECT_EQ(directory.send(own.id(), message()), ResultOk);
  EXPECT_EQ(own.count(), 0);
  SharedHandle<Message> out;
  ASSERT_EQ(shared.get(out), ResultOk);
  EXPECT_EQ(out->destinationIndex, own.id().slot);
  EXPECT_EQ(directory.lastDestination(), own.id());

  // A forward to no queue is ignored.
  own.setForward(QueueId{shared.id().slot, static_cast<std::uint16_t>(shared.id().generation + 1)});
  EXPECT_EQ(own.forwardId(), shared.id());
}

TEST_F(QueueDirectoryTest, AFullQueueRefusesTheFiveHundredAndFirstMessage) {
  MessageQueue queue;
  for (int i = 0; i < MessageQueue::kMaxMessages; ++i) ASSERT_EQ(directory.send(queue.id(), message()), ResultOk);
  // Once the queue holds kMaxMessages, the next send fails and the count does not change.
  EXPECT_EQ(directory.send(queue.id(), message()), ResultQueueFull);
  EXPECT_EQ(queue.count(), MessageQueue::kMaxMessages);
}

TEST_F(QueueDirectoryTest, ARequestMustNameAValidReplyQueue) {
  MessageQueue server;
  auto request = SharedHandle<Message>(new Message(42, Message::kFirstRequestCode));
  // Made without a reply queue, a message with the first request code is refused before it reaches
  // the server.
  EXPECT_EQ(directory.send(server.id(), request), ResultBadReplyQueue);
  EXPECT_EQ(server.count(), 0) << "nothing is sent";
}

TEST_F(QueueDirectoryTest, ResetDropsTheMessagesAndRefusesLateRepliesToTheOldId) {
  MessageQueue queue;
  const QueueId before = queue.id();
  ASSERT_EQ(directory.send(before, message()), ResultOk);
  queue.reset();
  EXPECT_EQ(queue.count(), 0);
  // reset gives the queue a new id, so late replies to the old one are refused while the new id
  // takes messages.
  EXPECT_NE(queue.id(), before);
  EXPECT_EQ(directory.send(before, message()), ResultNoQueue);
  EXPECT_EQ(directory.send(queue.id(), message()), ResultOk);
}

TEST_F(QueueDirectoryTest, DestroyingAQueueDropsItsMessages) {
  SharedHandle<Message> m = message();
  {
    MessageQueue queue;
    ASSERT_EQ(directory.send(queue.id(), m), ResultOk);
    // While queued, the message has a holder in the queue, which the queue's destructor gives up.
    EXPECT_GT(sharedcount::holders(m.get()), 1);
  }
  EXPECT_EQ(sharedcount::holders(m.get()), 1);
}

}  // namespace
}  // namespace r50

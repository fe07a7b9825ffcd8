/*
 * Tests SharedHandle's counting of holders on heap objects, and SharedArray, HandleList and
 * SubscriberList, which keep their elements through such handles. Every test runs between SetUp
 * and TearDown. SetUp resets the global alive counter and records the device heap's bytes in use.
 * TearDown requires both to be back where they started, so a leak or a double free fails the test
 * even without its own check. Counted objects derive from Tracked, whose constructor and
 * destructor move alive up and down, so the counter shows exactly when a handle freed something.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"
#include "foundation/SubscriberList.h"

namespace r50 {
namespace {

// Counts how many objects of the tracked kinds are alive.
int alive = 0;

// Base of every counted object: deriving from HeapObject is what SharedHandle counts on, and the
// virtual destructor makes deleting through a Tracked pointer also run the destructors of Node,
// Both and Timer.
struct Tracked : HeapObject {
  explicit Tracked(int v = 0) : value(v) { ++alive; }
  virtual ~Tracked() { --alive; }
  int value;
};

// Not a HeapObject; it only gives Both a second base whose value can be read after the first
// base's handle is gone.
struct Secondary {
  virtual ~Secondary() = default;
  int secondaryValue = 7;
};

// A class whose second base does not start at the object's address.
struct Both : Tracked, Secondary {
  // Only the Tracked base touches alive, so each Both adds exactly one to the counter.
  Both() : Tracked(1) {}
};

class SharedHandleTest : public ::testing::Test {
 protected:
  // alive is a file-wide global shared by every test, so it must be zeroed before the heap
  // baseline is taken.
  void SetUp() override {
    alive = 0;
    heapBefore = deviceHeap().bytesInUse();
  }
  // Both checks run after the test body, so objects still held by fixture members would show up
  // here as leaks.
  void TearDown() override {
    EXPECT_EQ(alive, 0) << "objects leaked or freed twice";
    EXPECT_EQ(deviceHeap().bytesInUse(), heapBefore) << "device heap not back where it was";
  }
  // Heap usage at SetUp, compared in TearDown.
  std::int32_t heapBefore = 0;
};

TEST_F(SharedHandleTest, AnObjectHeldTwiceIsFreedExactlyWhenTheSecondHolderLetsGo) {
  auto* object = new Tracked(5);
  // A freshly allocated object has no holders until a handle takes it.
  EXPECT_EQ(sharedcount::holders(object), 0);
  SharedHandle<Tracked> first(object);
  {
    SharedHandle<Tracked> second = first;
    EXPECT_EQ(sharedcount::holders(object), 2);
    // Dropping one of two holders leaves the count at 1, so the object must still be alive and
    // readable through second; it goes only when second leaves the block.
    first.reset();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(second->value, 5);
  }
  EXPECT_EQ(alive, 0);
}

TEST_F(SharedHandleTest, AssigningMovesTheHoldAndSelfAssignmentKeepsTheObject) {
  SharedHandle<Tracked> a(new Tracked(1));
  SharedHandle<Tracked> b(new Tracked(2));
  // a's old object had one holder, so alive drops from 2 to 1 while b's object gains a second.
  a = b;  // the first object goes
  EXPECT_EQ(alive, 1);
  // Self-assignment and assign of its own pointer must neither free nor double count: the count
  // stays at 2, from a and b.
  a = a;
  a.assign(a.get());
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(sharedcount::holders(a.get()), 2);
  // Moving hands the hold over without touching the count and leaves a empty, so it converts to
  // false.
  SharedHandle<Tracked> c = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(sharedcount::holders(c.get()), 2);
}

struct Constant : HeapObject {
  int value = 3;
};

TEST_F(SharedHandleTest, AStaticObjectIsHeldWithoutCountingAndNeverFreed) {
  // holders reports -1 for this object, which is not on the device heap, and no copy or release
  // changes that or deletes it.
  static Constant constant;  // outside the device heap
  {
    SharedHandle<Constant> a(&constant);
    for (int i = 0; i < 5; ++i) {
      SharedHandle<Constant> copy = a;
      // Assigning nullptr drops the copy's hold before the next round.
      copy = nullptr;
    }
    EXPECT_EQ(sharedcount::holders(&constant), -1);
  }
  EXPECT_EQ(constant.value, 3);
}

TEST_F(SharedHandleTest, AHandleToASecondBaseCountsAndFreesTheWholeObject) {
  auto* both = new Both;
  // The Secondary pointer has a different address from the Tracked one, yet both handles count on
  // the same whole object, so holders reaches 2.
  SharedHandle<Secondary> viaSecond(static_cast<Secondary*>(both));
  SharedHandle<Tracked> viaFirst(both);
  EXPECT_EQ(sharedcount::holders(both), 2);
  // With one holder left, the object must survive and its Secondary part stay readable; only the
  // last reset frees it.
  viaFirst.reset();
  EXPECT_EQ(viaSecond->secondaryValue, 7);
  viaSecond.reset();
  EXPECT_EQ(alive, 0);
}

TEST_F(SharedHandleTest, SharedArraysDestroyTheirElementsOnceWhenTheLastHolderGoes) {
  {
    auto array = SharedArray<SharedHandle<Tracked>>::make(3);
    ASSERT_EQ(array.size(), 3u);
    // Each element is itself a handle, so three Tracked objects stay alive while any holder of the
    // array exists.
    for (auto& element : array) element = SharedHandle<Tracked>(new Tracked);
    auto copy = array;
    EXPECT_TRUE(copy.sameAs(array));
    // copy still holds the shared storage, so this frees nothing; the three elements go only when
    // copy leaves scope.
    array.reset();
    EXPECT_EQ(alive, 3);
  }
  EXPECT_EQ(alive, 0);
}

struct Node : Tracked {
  explicit Node(int v) : Tracked(v) {}
  // The links HandleList<Node> threads its nodes through.
  ListLinks<Node> links;
};

// Walks the list both ways, fails the test if the two orders or the count disagree, and returns
// the values in forward order.
std::vector<int> valuesOf(const HandleList<Node>& list) {
  std::vector<int> values;
  for (Node* n = list.first(); n != nullptr; n = HandleList<Node>::next(*n)) values.push_back(n->value);
  std::vector<int> backwards;
  for (Node* n = list.last(); n != nullptr; n = HandleList<Node>::previous(*n)) backwards.push_back(n->value);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(values, backwards) << "forward and backward links disagree";
  EXPECT_EQ(values.size(), list.count());
  return values;
}

TEST_F(SharedHandleTest, HandleListKeepsLinksAndCountInStep) {
  HandleList<Node> list;
  SharedHandle<Node> two(new Node(2));
  list.append(SharedHandle<Node>(new Node(1)));
  list.append(two);
  list.append(SharedHandle<Node>(new Node(4)));
  // The appends give 1, 2, 4; inserting 3 before the last and 0 before the first gives 0 to 4 in
  // order.
  list.insertBefore(SharedHandle<Node>(new Node(3)), list.last());
  list.insertBefore(SharedHandle<Node>(new Node(0)), list.first());
  EXPECT_THAT(valuesOf(list), ::testing::ElementsAre(0, 1, 2, 3, 4));

  // Removal releases the list's hold, so only the local handle still counts.
  list.remove(*two);
  EXPECT_THAT(valuesOf(list), ::testing::ElementsAre(0, 1, 3, 4));
  EXPECT_EQ(sharedcount::holders(two.get()), 1) << "the list still holds a removed node";
  two.reset();
  // Nodes 0, 1, 3 and 4 remain, all held by the list alone.
  EXPECT_EQ(alive, 4);

  // takeHead passes the list's hold to head, so node 0 stays alive after leaving the list.
  SharedHandle<Node> head = list.takeHead();
  EXPECT_EQ(head->value, 0);
  EXPECT_THAT(valuesOf(list), ::testing::ElementsAre(1, 3, 4));
  list.remove(*list.last());
  list.remove(*list.first());
  EXPECT_THAT(valuesOf(list), ::testing::ElementsAre(3));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  // On an empty list takeHead returns an empty handle.
  EXPECT_FALSE(list.takeHead());
  // Frees node 0 before TearDown checks alive.
  head.reset();
}

TEST_F(SharedHandleTest, ALongHandleListIsFreedWithoutDeepRecursion) {
  {
    HandleList<Node> list;
    // Destroying the list has to free all these nodes without recursing once per node, which this
    // many nodes could exhaust the stack with.
    for (int i = 0; i < 100000; ++i) list.append(SharedHandle<Node>(new Node(i)));
    EXPECT_EQ(alive, 100000);
  }
  EXPECT_EQ(alive, 0);
}

struct Timer : Tracked {};

TEST_F(SharedHandleTest, SubscriberListRefusesBeyondCapacityAndRemovesByMovingTheLastEntry) {
  SubscriberList<Timer> list(3);
  // Tag and queue together identify an entry; q1 appears twice below with different tags.
  const QueueId q1{1, 1}, q2{2, 1}, q3{3, 1};
  EXPECT_TRUE(list.add(10, q1, SharedHandle<Timer>(new Timer)));
  // An entry needs no payload.
  EXPECT_TRUE(list.add(20, q2));
  EXPECT_TRUE(list.add(30, q3, SharedHandle<Timer>(new Timer)));
  // The list is full at three entries, so a fourth add fails whatever its tag and queue.
  EXPECT_FALSE(list.add(40, q1));
  EXPECT_EQ(list.count(), 3);

  EXPECT_FALSE(list.remove(20, q1)) << "the queue must match too";
  EXPECT_FALSE(list.remove(99, q2)) << "the tag must match too";
  // The entries are 10, 20, 30; removing the first moves the last into its slot, giving 30, 20,
  // and releases the removed entry's Timer, leaving only the one of 30.
  EXPECT_TRUE(list.remove(10, q1));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.entry(0).tag, 30u);  // C moved into A's place
  EXPECT_EQ(list.entry(1).tag, 20u);
  EXPECT_EQ(alive, 1) << "the removed entry's payload was not released";
  // Releases the remaining payload and frees every slot, so a later add succeeds again.
  list.removeAll();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(list.add(50, q1));
}

TEST_F(SharedHandleTest, ASubscriberListOfCapacityTwoRefusesAThirdAdd) {
  // No payload type; the same tag may be added for different queues.
  SubscriberList<> list(2);
  EXPECT_TRUE(list.add(1, QueueId{1, 0}));
  EXPECT_TRUE(list.add(1, QueueId{2, 0}));
  EXPECT_FALSE(list.add(1, QueueId{3, 0}));
  // With no removal, entries keep the order in which they were added.
  EXPECT_EQ(list.entry(1).queue, (QueueId{2, 0}));
}

}  // namespace
}  // namespace r50

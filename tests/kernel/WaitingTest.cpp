// Tasks waiting on each other through mutexes, event flags and queues, on a running kernel in
// virtual time, where every time-out happens at an exact device time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kernel/ComponentClient.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/EventFlags.h"
#include "kernel/IdleTask.h"
#include "kernel/MessageQueue.h"
#include "kernel/Mutex.h"
#include "kernel/QueueDirectory.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// Reads the priority the task has now, which may be an inherited one.
std::string priorityOf(const char* who, const Task& task) {
  return std::string(who) + " at " + std::to_string(task.priority());
}

TEST(MutexOnARunningKernel, TheOwnerInheritsAWaitersPriorityUntilItHandsOver) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    // Static, so the task lambdas, which capture only s, can reach it.
    static Mutex mutex;
    Task& owner = s.makeTask("Owner", 100, [&s] {
      Kernel& k = s.kernel();
      Task& self = *k.currentTask();
      // Owner takes the mutex before High exists, so High's lock blocks and lends Owner its
      // priority of 180.
      mutex.lock();
      // High outranks Owner, so it runs before startTask returns, logs and blocks on the mutex;
      // only then does Owner go on.
      k.startTask(s.makeTask("High", 180, [&s] {
        s.log("high wants it");
        mutex.lock();
        // Here the mutex's owner is High itself, so this logs High's own 180.
        s.log(priorityOf("high got it, owner", *mutex.owner()).c_str());
        mutex.unlock();
      }));
      s.log(priorityOf("owner", self).c_str());
      // Medium at 150 stays ready, because Owner runs at the inherited 180.
      k.startTask(s.makeTask("Medium", 150, [&s] { s.log("medium runs"); }));
      s.log("owner still runs above medium");
      // Unlocking hands the mutex to High, which runs at once; once High ends, Medium outranks
      // Owner's restored 100 and runs before the next line.
      mutex.unlock();
      s.log(priorityOf("owner back", self).c_str());
    });
    // Main at 200 starts Idle and Owner; Owner runs once Main's function returns.
    Task& main = s.makeTask("Main", 200, [&s, &owner] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(owner);
    });
    s.run(main, 500, false);
  });
  EXPECT_THAT(log, ElementsAre("high wants it", "owner at 180", "owner still runs above medium",
                               "high got it, owner at 180", "medium runs", "owner back at 100"));
}

TEST(MutexOnARunningKernel, TheHighestWaiterGetsItFirstAndRecursionUnwindsToFree) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    static Mutex mutex;
    Task& owner = s.makeTask("Owner", 100, [&s] {
      Kernel& k = s.kernel();
      mutex.lock();
      mutex.lock();
      mutex.lock();
      // Each waiter outranks Owner, so it runs when started and blocks on the mutex before Owner
      // continues.
      k.startTask(s.makeTask("W150", 150, [&s] {
        mutex.lock();
        s.log("150 got it");
        mutex.unlock();
      }));
      k.startTask(s.makeTask("W180", 180, [&s] {
        mutex.lock();
        s.log("180 got it");
        mutex.unlock();
      }));
      // With three locks by Owner and two tasks blocked on it, count() reads 5.
      s.log(("count " + std::to_string(mutex.count())).c_str());
      // These two unlocks only unwind the recursion; the mutex stays with Owner.
      mutex.unlock();
      mutex.unlock();
      s.log("owner still holds it once");
      // The last unlock hands the mutex to the higher waiter W180, which passes it to W150 when it
      // unlocks; both outrank Owner and finish before the next line.
      mutex.unlock();
      s.log(mutex.owner() == nullptr && mutex.count() == 0 ? "free" : "still held");
    });
    Task& main = s.makeTask("Main", 200, [&s, &owner] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(owner);
    });
    s.run(main, 500, false);
  });
  EXPECT_THAT(log, ElementsAre("count 5", "owner still holds it once", "180 got it", "150 got it",
                               "free"));
}

TEST(EventFlagsOnARunningKernel, ACompletedMaskWaitsToBeConsumedAndReleasesAllWaitersAtOnce) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    static EventFlags one(1);
    static EventFlags both(3);
    Task& main = s.makeTask("Main", 200, [&s] {
      Kernel& k = s.kernel();
      k.startTask(s.makeIdleTask());
      one.set(1);
      // The mask was completed before the wait, so wait returns at once and consumes it.
      one.wait();
      s.log("mask 1: set before, wait returned at once");
      // SecondWait is below Main, so it does not run while Main computes; with the mask consumed
      // above, its wait ends only after the set at 100 ms, as its log time shows.
      k.startTask(s.makeTask("SecondWait", 100, [&s] {
        one.wait();
        s.logAt("mask 1: second wait released");
      }));
      for (const char* name : {"First", "Second"}) {
        // Each 220 task runs as soon as it is started and blocks on the incomplete mask, so both
        // wait before Main computes.
        k.startTask(s.makeTask(name, 220, [&s, name] {
          both.wait();
          s.log((std::string(name) + " released").c_str());
        }));
      }
      k.clock().compute(50);
      // Bit 1 alone does not complete mask 3, so both waiters stay blocked.
      both.set(1);
      s.log(both.waiterCount() == 2 ? "mask 3: bit 1 released nobody" : "mask 3: released too early");
      // Bit 2 completes the mask and releases both 220 tasks, which run before set returns to
      // Main.
      both.set(2);
      s.log("mask 3: bit 2 set");
      k.clock().compute(50);
      one.set(1);
    });
    s.run(main, 500, false);
  });
  // Released together, the waiter that came last runs first among equals; both outrank Main.
  EXPECT_THAT(log, ElementsAre("mask 1: set before, wait returned at once",
                               "mask 3: bit 1 released nobody", "Second released",
                               "First released", "mask 3: bit 2 set",
                               "mask 1: second wait released@100"));
}

TEST(QueuesOnARunningKernel, TimeOutsAreCountedByThe100msTimeProcessing) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 200, [&s] {
      Kernel& k = s.kernel();
      k.startTask(s.makeIdleTask());
      static MessageQueue server, reply, own;
      // Starting 30 ms into a pass shows that time-outs count passes, not milliseconds.
      k.clock().compute(30);
      // A request to a server that never answers, with 250 ms: two 100 ms passes.
      auto request = SharedHandle<Message>(new Message(42, Message::kFirstRequestCode, reply.id()));
      std::uint32_t start = k.clock().milliseconds();
      // The request names reply as its reply queue, so it is accepted; 250 ms count as two passes,
      // at 100 and 200 ms, so send returns 10002 after 170 ms.
      std::uint32_t result = queueDirectory().send(server.id(), request, 250);
      s.log(("request: " + std::to_string(result) + " after " +
             std::to_string(k.clock().milliseconds() - start) + " ms").c_str());
      // A wait of 1000 ms ends on the tenth pass after it began.
      start = k.clock().milliseconds();
      // Begun at 200 ms, the wait returns 10002 at 1200 ms, on the tenth pass.
      result = own.wait(1000);
      s.log(("wait 1000: " + std::to_string(result) + " after " +
             std::to_string(k.clock().milliseconds() - start) + " ms").c_str());
      // Below 100 ms the wait never runs out: only the message sent at 2000 ms ends it.
      k.startTask(s.makeTask("Sender", 100, [&s] {
        // Sender is below Main, so it runs only once Main blocks in the wait below; it then
        // computes until the device clock reads 2000 ms.
        s.kernel().clock().compute(2000 - s.kernel().clock().milliseconds());
        queueDirectory().send(own.id(), SharedHandle<Message>(new Message(42, 1)));
      }));
      // A 50 ms wait counts no pass, so it lasts until Sender's message comes and returns 0 at
      // 2000 ms.
      result = own.wait(50);
      s.logAt(("wait 50: " + std::to_string(result)).c_str());
    });
    s.run(main, 3000, false);
  });
  EXPECT_THAT(log, ElementsAre("request: 10002 after 170 ms", "wait 1000: 10002 after 1000 ms",
                               "wait 50: 0@2000"));
}

TEST(QueuesOnARunningKernel, AMessageSentByTheTicks20msDutyArrivesEvery20ms) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    static MessageQueue queue;
    Task& main = s.makeTask("Receiver", 100, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      // The duty runs at every 20 ms tick and sends a message for component 42 with code 2.
      TickThread::handDuty(TickThread::Period::Every20ms, [] {
        queueDirectory().send(queue.id(), SharedHandle<Message>(new Message(42, 2)), 12000);
      });
      int ticks = 0;
      // receive blocks until a message comes; the loop ends with the first one taken at or after
      // 1000 ms, so the ticks at 20 through 1000 ms give 50.
      while (s.kernel().clock().milliseconds() < 1000) {
        SharedHandle<Message> m = queue.receive();
        if (m->componentId == 42 && m->code == 2) ++ticks;
      }
      s.log(("ticks in a second: " + std::to_string(ticks)).c_str());
    });
    s.run(main, 1500, false);
  });
  EXPECT_THAT(log, ElementsAre("ticks in a second: 50"));
}

}  // namespace
}  // namespace r50::test

namespace r50::test {
namespace {

TEST(IdleOnARunningKernel, AWaiterForIdlenessRunsOnceEveryOtherTaskIsBlocked) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 200, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(s.makeTask("Busy", 100, [&s] {
        s.kernel().clock().compute(300);
        s.logAt("busy done");
      }));
      // Main, above Busy, blocks here and is woken only once Busy has ended and nothing but Idle
      // can run, at 300 ms.
      waitForIdle();
      s.logAt("idle seen");
    });
    s.run(main, 1000, false);
  });
  EXPECT_THAT(log, ::testing::ElementsAre("busy done@300", "idle seen@300"));
}

}  // namespace
}  // namespace r50::test

namespace r50::test {
namespace {

// A proxy of a test server (component 60) whose one operation has an answer.
class EchoClient : public ComponentClient {
 public:
  EchoClient() : ComponentClient(60) {}
  // Puts value in the request's spare field and calls request() with timeoutMs; answer is the
  // reply's spare field, or 0 when no reply came.
  std::uint32_t ask(std::uint16_t value, std::uint16_t& answer, std::int32_t timeoutMs = 1000) {
    SharedHandle<Message> reply;
    auto message = SharedHandle<Message>(new Message(60, Message::kFirstRequestCode));
    message->spare = value;
    const std::uint32_t result = request(message, reply, timeoutMs);
    answer = reply ? reply->spare : 0;
    return result;
  }
};

TEST(ComponentClientOnARunningKernel, AClientFindsItsServerOnlyIfMadeAfterItRegistered) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 100, [&s] {
      Kernel& k = s.kernel();
      k.startTask(s.makeIdleTask());
      // early is built before EchoServer registers component 60, and its ask below returns 10000.
      EchoClient early;
      // EchoServer outranks Main, so it registers component 60 and blocks in receive before
      // startTask returns.
      k.startTask(s.makeTask("EchoServer", 150, [] {
        MessageQueue queue;
        componentDirectory().registerProvider(60, kServerKind, queue.id(), {1, 0, 0});
        for (;;) {
          SharedHandle<Message> request = queue.receive();
          auto reply = SharedHandle<Message>(new Message(60, 1));
          reply->spare = static_cast<std::uint16_t>(request->spare * 2);
          // The reply goes to the queue the request names as its reply queue.
          queueDirectory().send(request->replyQueue, reply);
        }
      }));
      std::uint16_t answer = 0;
      s.log(("early client: " + std::to_string(early.ask(1, answer))).c_str());
      // late is built after the registration, finds the server and gets 21 doubled, 42.
      EchoClient late;
      const std::uint32_t result = late.ask(21, answer);
      s.log(("late client: " + std::to_string(result) + " answer " + std::to_string(answer)).c_str());
    });
    s.run(main, 500, false);
  });
  EXPECT_THAT(log, ElementsAre("early client: 10000", "late client: 0 answer 42"));
}

}  // namespace
}  // namespace r50::test

namespace r50::test {
namespace {

// A server that holds the first request until the second one comes, then answers both in order:
// the first answer arrives after the client gave up on it and has sent again.
TEST(ComponentClientOnARunningKernel, AnAnswerThatComesAfterItsRequestTimedOutIsRefused) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 100, [&s] {
      Kernel& k = s.kernel();
      k.startTask(s.makeIdleTask());
      k.startTask(s.makeTask("SlowServer", 150, [&s] {
        MessageQueue queue;
        componentDirectory().registerProvider(60, kServerKind, queue.id(), {1, 0, 0});
        // The server takes the first request and then waits for the second, so the first ask's 200
        // ms run out before any answer.
        SharedHandle<Message> first = queue.receive();
        SharedHandle<Message> second = queue.receive();
        for (const SharedHandle<Message>* request : {&first, &second}) {
          auto reply = SharedHandle<Message>(new Message(60, 1));
          reply->spare = static_cast<std::uint16_t>((*request)->spare * 2);
          // The first answer goes to the reply queue of a request that already timed out, and send
          // returns 10000; the second is accepted.
          const std::uint32_t sent = queueDirectory().send((*request)->replyQueue, reply);
          s.log(("answer " + std::to_string(reply->spare) + " sent: " + std::to_string(sent)).c_str());
        }
      }));
      EchoClient client;
      std::uint16_t answer = 0;
      // The 200 ms run out before the server answers, so this ask returns 10002 and the client
      // sends again.
      s.log(("first: " + std::to_string(client.ask(1, answer, 200))).c_str());
      // This second request lets the server go on; it answers both in order, and only the answer
      // to this one reaches the client.
      const std::uint32_t result = client.ask(21, answer, 1000);
      s.log(("second: " + std::to_string(result) + " answer " + std::to_string(answer)).c_str());
    });
    s.run(main, 1000, false);
  });
  EXPECT_THAT(log, ElementsAre("first: 10002", "answer 2 sent: 10000", "answer 42 sent: 0",
                               "second: 0 answer 42"));
}

}  // namespace
}  // namespace r50::test

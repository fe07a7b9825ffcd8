// The kernel's rules are checked in every build: breaking one ends the device with a message that
// names the rule, instead of a silent hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "kernel/EventFlags.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "kernel/Mutex.h"
#include "kernel/QueueDirectory.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

// Runs `main` as the first task of a fresh kernel in the death test's own process. A broken rule
// that is not caught hangs the device: the alarm ends it then, with a message that matches none.
void runDevice(const std::function<void(KernelScenario&)>& main) {
  alarm(10);
  auto* s = new KernelScenario(TimeBase::Virtual);
  Task& first = s->makeTask("Main", 100, [s, &main] {
    s->kernel().startTask(s->makeIdleTask());
    main(*s);
  });
  s->run(first, 1000, false);
  std::_Exit(0);
}

// Runs `body` on a host thread that is not a task, while the task Main runs.
void fromHostThread(const std::function<void()>& body) {
  std::thread(body).join();
}

struct Violation {
  const char* what;
  const char* message;
  std::function<void(KernelScenario&)> main;
};

TEST(KernelChecksDeathTest, EachBrokenRuleEndsTheDeviceNamingTheRule) {
  static Mutex mutex;
  static EventFlags flags(1);
  const Violation violations[] = {
      {"a mutex locked by a host thread on the running task's behalf",
       "kernel check failed: a mutex was used from a thread that is not the running task's",
       [](KernelScenario&) { fromHostThread([] { mutex.lock(); }); }},
      {"event flags waited on inside an interrupt bracket",
       "kernel check failed: event flags were waited on from a thread that is not the running",
       [](KernelScenario& s) {
         fromHostThread([&s] {
           Kernel::Interrupt bracket(s.kernel());
           flags.wait();
         });
       }},
      {"a request sent by a host thread",
       "kernel check failed: a request was sent from a thread that is not the running task's",
       [](KernelScenario&) {
         static MessageQueue reply;
         fromHostThread([] {
           auto request = SharedHandle<Message>(new Message(42, Message::kFirstRequestCode, reply.id()));
           queueDirectory().send(reply.id(), request, 1000);
         });
       }},
      {"a task blocking inside an interrupt bracket",
       "kernel check failed: a task blocked inside an interrupt bracket",
       [](KernelScenario& s) {
         fromHostThread([&s] {
           Kernel::Interrupt bracket(s.kernel());
           s.kernel().lock().enter();
           s.kernel().blockCurrentTask(WaitReason::Queue);
         });
       }},
      {"a task giving the processor away inside a nested kernel operation",
       "kernel check failed: a task blocked inside a nested kernel operation",
       [](KernelScenario& s) {
         KernelLock::Guard outer(s.kernel().lock());
         flags.wait();
       }},
      {"two tasks waiting on one queue", "kernel check failed: two tasks waited on one queue",
       [](KernelScenario& s) {
         static MessageQueue queue;
         for (const char* name : {"First", "Second"}) {
           s.kernel().startTask(s.makeTask(name, 150, [] { queue.wait(); }));
         }
       }},
  };
  for (const Violation& violation : violations) {
    SCOPED_TRACE(violation.what);
    EXPECT_DEATH(runDevice(violation.main), violation.message);
  }
}

}  // namespace
}  // namespace r50::test

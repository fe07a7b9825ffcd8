#include "host/platform/PosixThreads.h"

#include <linux/membarrier.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/platform/Futex.h"
#include "platform/KernelSection.h"

namespace r50::platform {

namespace {

// The task thread running on this host thread, for the park signal's handler. Set before the
// thread can receive the signal; a thread that is not a task ignores it.
thread_local PosixTaskThread* currentTaskThread = nullptr;

// Host stacks are far larger than the unit's: host code, the sanitizers and the signal frame all
// need room. The unit's stack size only sets a floor above this minimum.
constexpr std::size_t kMinimumHostStack = 1024 * 1024;

void fail(const char* what, int error) {
  std::fprintf(stderr, "r50emu: %s failed: %s\n", what, std::strerror(error));
  std::abort();
}

void setThreadName(pthread_t thread, const char* name) {
  char shortName[16];  // the host keeps 15 characters of a thread's name
  std::snprintf(shortName, sizeof shortName, "%s", name);
  pthread_setname_np(thread, shortName);
}

struct HostThreadStart {
  std::function<void()> body;
};

void* hostThreadMain(void* arg) {
  auto* start = static_cast<HostThreadStart*>(arg);
  start->body();
  delete start;
  return nullptr;
}

}  // namespace

int PosixTaskThread::parkSignal() { return SIGUSR2; }

PosixTaskThread::PosixTaskThread(const char* name, std::size_t stackBytes,
                                 std::function<void()> body)
    : name_(name), body_(std::move(body)) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::max(stackBytes, kMinimumHostStack));
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  int error = pthread_create(&thread_, &attributes, &PosixTaskThread::threadMain, this);
  pthread_attr_destroy(&attributes);
  if (error != 0) fail("creating a task thread", error);
  setThreadName(thread_, name);
  while (started_.load() == 0) futexWait(started_, 0);
}

// Task threads live as long as the process; a task thread object is never destroyed while its
// thread exists, because no task is ever deleted.
PosixTaskThread::~PosixTaskThread() = default;

void* PosixTaskThread::threadMain(void* arg) {
  auto* self = static_cast<PosixTaskThread*>(arg);
  currentTaskThread = self;
  sigset_t park;
  sigemptyset(&park);
  sigaddset(&park, parkSignal());
  pthread_sigmask(SIG_UNBLOCK, &park, nullptr);
  self->started_.store(1);
  futexWakeAll(self->started_);
  self->waitForTurn();
  self->body_();
  return nullptr;
}

void PosixTaskThread::allow() {
  state_.fetch_or(kAllowed);
  futexWakeAll(state_);
}

void PosixTaskThread::disallow() { state_.fetch_and(~kAllowed); }

void PosixTaskThread::waitForTurn() {
  for (;;) {
    const std::uint32_t state = state_.load();
    if ((state & kAllowed) != 0) return;
    futexWait(state_, state);
  }
}

void PosixTaskThread::suspend() {
  // Count the request and take the permission away in one step.
  std::uint32_t state = state_.load();
  while (!state_.compare_exchange_weak(state, (state + kOneRequest) & ~kAllowed)) {
  }
  const std::uint32_t request = ((state + kOneRequest) & ~kAllowed) >> 1;
  // Wake a handler that is parked already, so that it acknowledges this request as well.
  futexWakeAll(state_);
  int error = pthread_kill(thread_, parkSignal());
  if (error != 0) fail("stopping a task thread", error);
  for (;;) {
    const std::uint32_t seen = acknowledged_.load();
    // Request numbers have 31 bits and wrap: reached means at or after, modulo 2^31.
    if (((seen - request) & 0x7FFFFFFF) < 0x40000000) break;
    futexWait(acknowledged_, seen);
  }
}

void PosixTaskThread::parkHere() {
  for (;;) {
    const std::uint32_t state = state_.load();
    acknowledged_.store(state >> 1);
    futexWakeAll(acknowledged_);
    if ((state & kAllowed) != 0) return;
    futexWait(state_, state);
  }
}

void PosixTaskThread::stopIfSuspended() { parkHere(); }

// Runs on the task thread, wherever it was. It only touches atomics and the futex call, so it is
// safe at any point of the interrupted code. A late signal that finds the thread allowed to run
// returns at once. Inside a kernel operation it only leaves a note in the task's section: the
// thread stops as it leaves the operation (stopIfSuspended). The section is the thread's own, so
// program order is all the ordering this read needs.
void PosixTaskThread::onParkSignal(int) {
  int savedErrno = errno;
  if (PosixTaskThread* self = currentTaskThread) {
    TaskSection* section = thisTaskSection;
    if (section != nullptr && section->depth.load(std::memory_order_relaxed) != 0) {
      section->parkDeferred.store(1, std::memory_order_relaxed);
    } else {
      self->parkHere();
    }
  }
  errno = savedErrno;
}

PosixThreads::PosixThreads() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = &PosixTaskThread::onParkSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(PosixTaskThread::parkSignal(), &action, nullptr) != 0) fail("sigaction", errno);
  });
}

std::unique_ptr<TaskThread> PosixThreads::createTaskThread(const char* name,
                                                           std::size_t stackBytes,
                                                           std::function<void()> body) {
  return std::make_unique<PosixTaskThread>(name, stackBytes, std::move(body));
}

bool PosixThreads::fenceAllThreads() {
  // Registered once for the process; a kernel or a sandbox without the call says so then.
  static const bool available = [] {
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  }();
  return available && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}

void PosixThreads::startHostThread(const char* name, std::function<void()> body) {
  // Host threads never take the park signal: block it before creating the thread, which inherits
  // the calling thread's mask, and restore the caller's mask afterwards.
  sigset_t park, previous;
  sigemptyset(&park);
  sigaddset(&park, PosixTaskThread::parkSignal());
  pthread_sigmask(SIG_BLOCK, &park, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kMinimumHostStack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  auto* start = new HostThreadStart{std::move(body)};
  int error = pthread_create(&thread, &attributes, &hostThreadMain, start);
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error != 0) fail("creating a host thread", error);
  setThreadName(thread, name);
}

}  // namespace r50::platform

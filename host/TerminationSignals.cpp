/*
 * Turns SIGTERM and SIGINT into a power-off request taken on one dedicated thread. The caller
 * blocks both signals first, so later threads inherit the mask. The detached watcher then takes
 * them synchronously with sigwait, asks for power-off, and polls for completion, ending with
 * status 1 when the grace period runs out or a second signal arrives.
 */
#include "host/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace r50::host {

namespace {

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

const char* nameOf(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

}  // namespace

void blockTerminationSignals() {
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchTerminationSignals(std::function<bool()> requestPowerOff, std::function<bool()> poweredOff,
                             std::chrono::milliseconds grace) {
  std::thread([requestPowerOff = std::move(requestPowerOff), poweredOff = std::move(poweredOff), grace] {
    const sigset_t set = terminationSignals();
    int signal = 0;
    // If sigwait fails, the watcher ends quietly and the signals stay blocked.
    if (sigwait(&set, &signal) != 0) return;
    std::fprintf(stderr, "r50emu: %s: powering the unit off\n", nameOf(signal));
    const auto giveUp = std::chrono::steady_clock::now() + grace;
    bool sent = false;
    while (std::chrono::steady_clock::now() < giveUp) {
      if (!sent) sent = requestPowerOff();
      if (sent && poweredOff()) return;  // the program ends the way a power-off ends it
      // A second signal: the user does not want to wait.
      const timespec step{0, 50 * 1000 * 1000};
      siginfo_t info;
      // This wait is also the 50 ms pause between tries: it returns -1 on timeout and the signal
      // number on a second signal.
      if (sigtimedwait(&set, &info, &step) > 0) break;
    }
    std::fprintf(stderr, "r50emu: the unit did not power off within %.1f s of %s; ending without it\n",
                 static_cast<double>(grace.count()) / 1000.0, nameOf(signal));
    // std::_Exit runs no atexit handlers or static destructors, and need not flush stdio, so
    // buffered messages are flushed here first.
    std::fflush(nullptr);
    std::_Exit(1);
  }).detach();
}

}  // namespace r50::host

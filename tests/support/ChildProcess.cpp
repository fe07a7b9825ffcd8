/*
 * Runs a scenario in a forked child process and collects, in the parent, the text it produced,
 * within a time limit. The child runs the scenario, writes its output string into a pipe and
 * leaves through _exit. The parent polls the pipe's read end every 200 ms, appending whatever
 * arrives, and checks the monotonic clock whenever a poll brings no data. Past the limit it can
 * dump the child's thread stacks with gdb, then kills the child. It always reaps the child and
 * reports whether it ended by itself, its exit status or negated signal, and the output read so
 * far.
 */
#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace r50::test {

namespace {

void writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    // A failed or zero-byte write ends the copy, so the parent receives only what was written up
    // to then.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

ChildOutcome runInChildProcess(const std::function<void(std::string& output)>& scenario,
                               int timeLimitSeconds) {
  ChildOutcome outcome;
  int pipeFds[2];
  // If the pipe or the fork cannot be made, the outcome stays at finished false and exitStatus -1.
  if (pipe(pipeFds) != 0) return outcome;
  // Buffered stdio text is flushed before the fork so that it is not printed by both processes.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    close(pipeFds[0]);
    std::string output;
    scenario(output);
    writeAll(pipeFds[1], output);
    close(pipeFds[1]);
    std::fflush(nullptr);
    // The device's threads are still parked: end without running any destructor.
    _exit(0);
  }
  // The parent closes its copy of the write end so that read returns 0 once the child has closed
  // its own copy or exited.
  close(pipeFds[1]);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool killed = false;
  char buffer[4096];
  for (;;) {
    pollfd fd{pipeFds[0], POLLIN, 0};
    int ready = poll(&fd, 1, 200);
    if (ready > 0) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      outcome.output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= timeLimitSeconds) {
      // To see where a hung device stands, set R50_HUNG_STACKS to a file name.
      if (const char* file = std::getenv("R50_HUNG_STACKS")) {
        std::string command = "gdb -p " + std::to_string(child) +
                              " -batch -ex 'thread apply all bt' >" + file + " 2>&1";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not run gdb\n");
      }
      kill(child, SIGKILL);
      killed = true;
      break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.finished = !killed;
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  // A child killed by SIGKILL after the time limit, for example, reports -9.
  if (WIFSIGNALED(status)) outcome.exitStatus = -WTERMSIG(status);
  return outcome;
}

}  // namespace r50::test

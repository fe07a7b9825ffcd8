#pragma once

// The emulator program started in the background with its arguments, its standard output and
// standard error collected together as they come, for tests that act on it while it runs (send it
// a signal, open its data port) and read what it printed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace r50::test {

class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all{R50EMU_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, R50EMU_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid_ <= 0) {
      close(fds[0]);
      return;
    }
    reader_ = std::thread([this, out = fds[0]] {
      std::array<char, 4096> buffer;
      ssize_t n;
      while ((n = read(out, buffer.data(), buffer.size())) > 0) {
        std::lock_guard<std::mutex> guard(lock_);
        output_.append(buffer.data(), static_cast<std::size_t>(n));
      }
      close(out);
    });
  }
  // A program still running is killed.
  ~RunningProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::string output() {
    std::lock_guard<std::mutex> guard(lock_);
    return output_;
  }
  // The first line that starts with `start`, waiting for it at most `limit`; empty when none came.
  std::string waitForLine(const std::string& start, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const std::string text = output();
      const std::size_t at = text.find(start);
      if (at != std::string::npos && (at == 0 || text[at - 1] == '\n')) {
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd != std::string::npos) return text.substr(at, lineEnd - at);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }
  // Waits until the program ends by itself; its exit status, or -1 when it did not exit.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, 0);
    pid_ = -1;
    reader_.join();
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Asks the program to end as a user would (SIGTERM); its exit status.
  int terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    return wait();
  }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex lock_;
  std::string output_;
};

}  // namespace r50::test

#pragma once

// A serial port for the port driver that a test feeds and reads: bytes the test puts in come out
// of the line's reads, and what the driver does to the line (rates set, bytes written) is noted.
// Nothing here uses the host's allocator or a host lock once the line is open, so tasks and
// interrupt brackets may call into it.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/SerialLineFactory.h"

namespace r50::test {

class FakeSerialPort final : public platform::SerialLineFactory {
 public:
  static constexpr std::size_t kInputBytes = 1 << 17;
  static constexpr std::size_t kOutputBytes = 4096;
  static constexpr std::size_t kNoteBytes = 4096;

  // `index` is the one port the host has; opening it fails while `available` is false.
  explicit FakeSerialPort(std::uint16_t index = 1, std::int32_t chunkBytes = 1274)
      : index_(index), chunkBytes_(chunkBytes) {}

  std::atomic<bool> available{true};
  // While set, a port thread that opens the line waits before it gets it.
  std::atomic<bool> holdOpen{false};
  std::atomic<int> opens{0};
  std::atomic<int> linesOpen{0};

  std::unique_ptr<platform::SerialLine> open(std::uint16_t index) override {
    ++opens;
    while (holdOpen.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (index != index_ || !available.load()) return nullptr;
    ++linesOpen;
    return std::make_unique<Line>(*this);
  }

  // Bytes the far end sends: the line reads them in chunks of at most `chunkBytes`.
  void feed(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t end = inputEnd_.load();
    count = std::min(count, kInputBytes - end);
    std::memcpy(input_.data() + end, bytes, count);
    inputEnd_.store(end + count);
  }
  // True once the driver has handed every byte fed so far to its callback (and sent what that
  // queued), i.e. it has come back for more.
  bool allDelivered() const { return delivered_.load() == inputEnd_.load(); }

  // What the driver did, as "rate 115200;write 17;" in order.
  std::string notes() const { return std::string(notes_.data(), notesLength_.load()); }
  std::size_t bytesWritten() const { return outputLength_.load(); }
  const std::uint8_t* output() const { return output_.data(); }
  int writes() const { return writes_.load(); }
  int configures() const { return configures_.load(); }

 private:
  class Line final : public platform::SerialLine {
   public:
    explicit Line(FakeSerialPort& port) : port_(port) {}
    ~Line() override { --port_.linesOpen; }
    bool configure(std::uint32_t baud) override {
      port_.note("rate %u;", static_cast<unsigned>(baud));
      ++port_.configures_;
      return true;
    }
    std::int32_t read(std::uint8_t* into, std::int32_t capacity, std::uint32_t) override {
      // Coming back for more: the chunk read last has been dealt with.
      port_.delivered_.store(port_.taken_);
      const std::size_t end = port_.inputEnd_.load();
      if (port_.taken_ < end) {
        const std::size_t count = std::min({end - port_.taken_, static_cast<std::size_t>(capacity),
                                            static_cast<std::size_t>(port_.chunkBytes_)});
        std::memcpy(into, port_.input_.data() + port_.taken_, count);
        port_.taken_ += count;
        return static_cast<std::int32_t>(count);
      }
      if (!woken_.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 0;
    }
    std::int32_t write(const std::uint8_t* bytes, std::int32_t count, std::uint32_t) override {
      const std::size_t at = port_.outputLength_.load();
      const std::size_t n = std::min(static_cast<std::size_t>(count), kOutputBytes - at);
      std::memcpy(port_.output_.data() + at, bytes, n);
      port_.outputLength_.store(at + n);
      port_.note("write %d;", static_cast<int>(count));
      ++port_.writes_;
      return count;
    }
    void drain(std::uint32_t) override {}
    void wake() override { woken_.store(true); }

   private:
    FakeSerialPort& port_;
    std::atomic<bool> woken_{false};
  };

  template <class... Args>
  void note(const char* format, Args... arguments) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, arguments...);
    const std::size_t at = notesLength_.load();
    const std::size_t count = std::min(static_cast<std::size_t>(n), kNoteBytes - at);
    std::memcpy(notes_.data() + at, text, count);
    notesLength_.store(at + count);
  }

  std::uint16_t index_;
  std::int32_t chunkBytes_;
  std::array<std::uint8_t, kInputBytes> input_{};
  std::atomic<std::size_t> inputEnd_{0};
  std::size_t taken_ = 0;  // the port thread's own
  std::atomic<std::size_t> delivered_{0};
  std::array<std::uint8_t, kOutputBytes> output_{};
  std::atomic<std::size_t> outputLength_{0};
  std::array<char, kNoteBytes> notes_{};
  std::atomic<std::size_t> notesLength_{0};
  std::atomic<int> writes_{0};
  std::atomic<int> configures_{0};
};

}  // namespace r50::test

#pragma once

#include <atomic>
#include <cstdint>

namespace r50::desktop {

// How the device's threads wake the window's thread: they set bits and write to an eventfd,
// which the window watches. Posting takes no lock and allocates nothing, so a task or the
// graphics may post at any point. Repeated posts before the window looks are merged.
class DeviceSignals {
 public:
  enum Bit : std::uint32_t {
    Exit = 1,         // the device finished its power-off: the program ends
    Repaint = 2,      // a frame was presented: repaint the screen opening
    CopyReady = 4,    // the screen copy was taken and waits for the clipboard
  };

  DeviceSignals();
  ~DeviceSignals();
  DeviceSignals(const DeviceSignals&) = delete;
  DeviceSignals& operator=(const DeviceSignals&) = delete;

  // -1 if no eventfd could be made; posts then only set bits, and the window polls take().
  int fd() const { return fd_; }
  void post(std::uint32_t bits);
  // The bits posted since the last call; drains the eventfd.
  std::uint32_t take();

 private:
  int fd_;
  std::atomic<std::uint32_t> bits_{0};
};

}  // namespace r50::desktop

#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"
#include "platform/SerialLineFactory.h"
#include "platform/ThreadFactory.h"

namespace r50 {

// The unit's serial port driver: a table of four ports, each served by a host thread of its own
// that hands received bytes to the port's callback inside the interrupt bracket and transmits
// the port's queued packets, each at the rate it was queued with.
//
// open, close, send and setBaud are called from tasks; send and setBaud only queue (under the
// kernel lock) and wake the port thread, so they never wait for the line and may be called from
// the receive callback as well. close waits until the port thread has let go of the port.
class SerialPorts {
 public:
  static constexpr std::uint16_t kPortCount = 4;
  // The port the unit's data link uses.
  static constexpr std::uint16_t kDataPort = 1;
  static constexpr std::uint16_t kMaxQueuedPackets = 40;
  // The most bytes read from the line at a time.
  static constexpr std::int32_t kChunkBytes = 1274;
  // A rate change is sent as zero bytes at the old rate, then one at the new rate with this tag.
  static constexpr std::uint16_t kRateChangeZeros = 17;
  static constexpr std::uint16_t kRateChangeTag = 20;
  // How long the port thread waits for the line to take a packet before it drops the rest. It
  // waits in steps of kReadWaitMs, so that a close never waits for a line that is stuck.
  static constexpr std::uint32_t kWriteWaitMs = 1000;
  // How long it waits for the line to send what it holds around a change of rate.
  static constexpr std::uint32_t kDrainWaitMs = 20;
  // How long a port thread waits for input before it looks at its port again.
  static constexpr std::uint32_t kReadWaitMs = 50;

  // Called inside the interrupt bracket with every chunk of bytes received: it must not block,
  // and may use the device heap but not the host's allocator.
  using ReceiveCallback = void (*)(const SharedArray<std::uint8_t>& data, std::int32_t count, void* context);

  // `lines` may be null: the host then has no ports, and every port thread ends as soon as it
  // starts, as on a machine without the port.
  SerialPorts(platform::SerialLineFactory* lines, platform::ThreadFactory& threads);
  SerialPorts(const SerialPorts&) = delete;
  SerialPorts& operator=(const SerialPorts&) = delete;

  // Opens port `index` at `baud` with its callback: the port thread starts and opens the host's
  // line. False when the index is out of range or the port is open already. A host port that
  // cannot be opened ends the thread quietly; the port is then closed again and sends fail.
  bool open(std::uint16_t index, std::uint32_t baud, ReceiveCallback callback, void* context);
  // Closes the port and returns once its thread has let go of it. Nothing when it is not open.
  void close(std::uint16_t index);
  // Closes every port and returns once all port threads have ended.
  void closeAll();
  // Queues a packet of `length` bytes (copied) at the port's current rate. False when the port is
  // not open, 40 packets are queued already, or the device heap has no room.
  bool send(std::uint16_t index, const std::uint8_t* data, std::uint32_t length, std::uint16_t tag = 0);
  // Changes the port's rate: when it differs, 17 zero bytes at the old rate are queued, the rate
  // changes, and one zero byte (tag 20) follows at the new rate.
  void setBaud(std::uint16_t index, std::uint32_t baud);

  // For inspection: whether the port is open, its rate (0 when closed), the packets queued.
  bool isOpen(std::uint16_t index);
  std::uint32_t baud(std::uint16_t index);
  std::uint16_t queuedPackets(std::uint16_t index);
  std::uint16_t runningThreads() const { return running_.load(); }

 private:
  struct Packet : HeapObject {
    ListLinks<Packet> links;
    std::uint16_t tag = 0;
    std::uint32_t baud = 0;
    std::uint32_t length = 0;
    SharedArray<std::uint8_t> data;
  };
  struct Port : HeapObject {
    std::uint16_t index = 0;
    std::uint32_t baud = 0;
    ReceiveCallback callback = nullptr;
    void* context = nullptr;
    std::atomic<bool> closing{false};
    // Set once the thread has let go of the port.
    std::atomic<bool> closed{false};
    HandleList<Packet> queue;
    // The host's line while the thread has it open.
    platform::SerialLine* line = nullptr;
  };

  // Kernel lock held: the port in slot `index` that is not closing, or null.
  Port* livePort(std::uint16_t index);
  bool queuePacket(Port& port, const std::uint8_t* data, std::uint32_t length, std::uint16_t tag,
                   std::uint32_t baud);
  void runPort(const SharedHandle<Port>& port);
  // `lineBaud`: the rate the line was set to when it opened.
  void servePort(Port& port, platform::SerialLine& line, std::uint32_t lineBaud);
  void deliver(Port& port, const std::uint8_t* bytes, std::int32_t count);
  void transmitQueued(Port& port, platform::SerialLine& line, std::uint32_t& lineBaud);
  void leaveTable(Port& port);

  platform::SerialLineFactory* lines_;
  platform::ThreadFactory& threads_;
  // Under the kernel lock.
  std::array<SharedHandle<Port>, kPortCount> slots_;
  std::atomic<std::uint16_t> running_{0};
};

// The device's port table, on the kernel's platform. Made on first use, never freed.
SerialPorts& serialPorts();

}  // namespace r50

#include "storage/SerialPorts.h"

#include <cstdio>
#include <cstring>

#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"

namespace r50 {

SerialPorts::SerialPorts(platform::SerialLineFactory* lines, platform::ThreadFactory& threads)
    : lines_(lines), threads_(threads) {}

SerialPorts& serialPorts() {
  static SerialPorts* ports = new SerialPorts(Kernel::instance().serial(), Kernel::instance().threads());
  return *ports;
}

SerialPorts::Port* SerialPorts::livePort(std::uint16_t index) {
  if (index >= kPortCount) return nullptr;
  Port* port = slots_[index].get();
  if (port == nullptr || port->closing.load()) return nullptr;
  return port;
}

bool SerialPorts::open(std::uint16_t index, std::uint32_t baud, ReceiveCallback callback, void* context) {
  if (index >= kPortCount) return false;
  // A unit given no serial lines has no port to open. It fails here and now, rather than in a
  // port thread that ends at a moment of the host's choosing: the device's heap and its port
  // table then look the same in every run.
  if (lines_ == nullptr) return false;
  SharedHandle<Port> port;
  {
    KernelLock::Guard guard(kernelLock());
    if (slots_[index]) return false;
    port = makeShared<Port>();
    if (!port) return false;
    port->index = index;
    port->baud = baud;
    port->callback = callback;
    port->context = context;
    slots_[index] = port;
  }
  ++running_;
  char name[16];
  std::snprintf(name, sizeof name, "ComPort %u", static_cast<unsigned>(index));
  threads_.startHostThread(name, [this, port] { runPort(port); });
  return true;
}

void SerialPorts::close(std::uint16_t index) {
  if (index >= kPortCount) return;
  SharedHandle<Port> port;
  {
    KernelLock::Guard guard(kernelLock());
    port = slots_[index];
    if (!port) return;
    port->closing.store(true);
    if (port->line != nullptr) port->line->wake();
  }
  // The thread sees the flag at its next look, at the latest after one read wait.
  port->closed.wait(false);
}

void SerialPorts::closeAll() {
  for (std::uint16_t index = 0; index < kPortCount; ++index) close(index);
  // Threads of ports that failed to open may still be on their way out.
  for (std::uint16_t left = running_.load(); left != 0; left = running_.load()) running_.wait(left);
}

bool SerialPorts::queuePacket(Port& port, const std::uint8_t* data, std::uint32_t length,
                              std::uint16_t tag, std::uint32_t baud) {
  if (port.queue.count() >= kMaxQueuedPackets) return false;
  SharedHandle<Packet> packet = makeShared<Packet>();
  if (!packet) return false;
  packet->data = SharedArray<std::uint8_t>::make(length);
  if (length != 0 && !packet->data) return false;
  if (length != 0) std::memcpy(packet->data.data(), data, length);
  packet->tag = tag;
  packet->baud = baud;
  packet->length = length;
  port.queue.append(packet);
  if (port.line != nullptr) port.line->wake();
  return true;
}

bool SerialPorts::send(std::uint16_t index, const std::uint8_t* data, std::uint32_t length, std::uint16_t tag) {
  KernelLock::Guard guard(kernelLock());
  Port* port = livePort(index);
  if (port == nullptr) return false;
  return queuePacket(*port, data, length, tag, port->baud);
}

void SerialPorts::setBaud(std::uint16_t index, std::uint32_t baud) {
  KernelLock::Guard guard(kernelLock());
  Port* port = livePort(index);
  if (port == nullptr || port->baud == baud) return;
  static constexpr std::uint8_t kZeros[kRateChangeZeros] = {};
  // The zero bytes let the far end see the old rate end cleanly before the line switches.
  queuePacket(*port, kZeros, kRateChangeZeros, 0, port->baud);
  port->baud = baud;
  queuePacket(*port, kZeros, 1, kRateChangeTag, baud);
}

bool SerialPorts::isOpen(std::uint16_t index) {
  KernelLock::Guard guard(kernelLock());
  return livePort(index) != nullptr;
}

std::uint32_t SerialPorts::baud(std::uint16_t index) {
  KernelLock::Guard guard(kernelLock());
  Port* port = livePort(index);
  return port != nullptr ? port->baud : 0;
}

std::uint16_t SerialPorts::queuedPackets(std::uint16_t index) {
  KernelLock::Guard guard(kernelLock());
  Port* port = livePort(index);
  return port != nullptr ? port->queue.count() : 0;
}

// ---- The port thread --------------------------------------------------------------------------

void SerialPorts::runPort(const SharedHandle<Port>& port) {
  std::unique_ptr<platform::SerialLine> line;
  if (lines_ != nullptr) line = lines_->open(port->index);
  if (line) {
    std::uint32_t baud = 0;
    {
      KernelLock::Guard guard(kernelLock());
      baud = port->baud;
    }
    // The line starts at the port's rate; a rate the host refuses leaves it as it was.
    line->configure(baud);
    {
      KernelLock::Guard guard(kernelLock());
      port->line = line.get();
      // A close that came before the line was known could not wake it.
      if (port->closing.load()) line->wake();
    }
    servePort(*port, *line, baud);
    {
      KernelLock::Guard guard(kernelLock());
      port->line = nullptr;
    }
    line.reset();
  }
  leaveTable(*port);
  port->closed.store(true);
  port->closed.notify_all();
  --running_;
  running_.notify_all();
}

void SerialPorts::servePort(Port& port, platform::SerialLine& line, std::uint32_t lineBaud) {
  // Read on this thread's own stack: the host's allocator is no place for every chunk.
  std::uint8_t chunk[kChunkBytes];
  while (!port.closing.load()) {
    const std::int32_t count = line.read(chunk, kChunkBytes, kReadWaitMs);
    if (count < 0) {
      // The host's line is gone (a device unplugged): the port closes as if it had never opened.
      port.closing.store(true);
      break;
    }
    if (count > 0) deliver(port, chunk, count);
    transmitQueued(port, line, lineBaud);
  }
}

void SerialPorts::deliver(Port& port, const std::uint8_t* bytes, std::int32_t count) {
  Kernel::Interrupt interrupt(Kernel::instance());
  if (port.callback == nullptr || port.closing.load()) return;
  SharedArray<std::uint8_t> data = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(count));
  // No room in the device heap: the chunk is lost, as bytes are when a receive buffer overflows.
  if (!data) return;
  std::memcpy(data.data(), bytes, static_cast<std::size_t>(count));
  port.callback(data, count, port.context);
}

void SerialPorts::transmitQueued(Port& port, platform::SerialLine& line, std::uint32_t& lineBaud) {
  for (;;) {
    SharedHandle<Packet> packet;
    {
      KernelLock::Guard guard(kernelLock());
      if (port.closing.load()) return;
      packet = port.queue.takeHead();
    }
    if (!packet) return;
    if (packet->baud != lineBaud) {
      // What was sent at the old rate leaves first; one zero byte starts the new rate.
      line.drain(kDrainWaitMs);
      line.configure(packet->baud);
      lineBaud = packet->baud;
      static constexpr std::uint8_t kZero = 0;
      line.write(&kZero, 1, kDrainWaitMs);
      line.drain(kDrainWaitMs);
    }
    // Write errors are ignored: the far end may simply not be listening. A line that takes
    // nothing is given up on after a while, and at once when the port closes.
    const auto length = static_cast<std::int32_t>(packet->length);
    std::int32_t written = 0;
    for (std::uint32_t waited = 0; written < length && waited < kWriteWaitMs && !port.closing.load();
         waited += kReadWaitMs) {
      written += line.write(packet->data.data() + written, length - written, kReadWaitMs);
    }
  }
}

void SerialPorts::leaveTable(Port& port) {
  KernelLock::Guard guard(kernelLock());
  if (slots_[port.index].get() == &port) slots_[port.index].reset();
  // Packets nobody will send go with the port.
  port.queue.clear();
}

}  // namespace r50

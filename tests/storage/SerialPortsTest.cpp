// The serial port driver on a running kernel in virtual time, over a port whose far end the test
// plays: the packet queue and its limit, the zero bytes of a rate change, received bytes handed
// to the callback inside the interrupt bracket, and ports that open, close and fail to open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Kernel.h"
#include "kernel/Task.h"
#include "storage/SerialPorts.h"
#include "tests/support/DeviceScenario.h"
#include "tests/support/FakeSerialPort.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// A task waits for the port thread without letting device time move: in virtual time the clock
// stands still while a task computes, so whatever happens, happens at one device moment.
template <class Condition>
void spinUntil(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

// Runs `body` as a task on a fresh kernel in virtual time, with a port table over `port`.
std::vector<std::string> withPorts(void (*body)(KernelScenario& s, SerialPorts& ports, FakeSerialPort& port)) {
  return runKernelScenario(TimeBase::Virtual, [body](KernelScenario& s) {
    static FakeSerialPort port;
    static SerialPorts* ports = nullptr;
    Task& main = s.makeTask("Main", 100, [&s, body] {
      s.kernel().startTask(s.makeIdleTask());
      ports = new SerialPorts(&port, s.kernel().threads());
      body(s, *ports, port);
    });
    s.run(main, 1000, false);
  });
}

void logNotes(KernelScenario& s, FakeSerialPort& port) { s.log(port.notes().c_str()); }

TEST(SerialPorts, TheQueueHoldsFortyPacketsSentInOrderAndRefusesTheFortyFirst) {
  const auto log = withPorts([](KernelScenario& s, SerialPorts& ports, FakeSerialPort& port) {
    // The port thread waits to open the line, so nothing leaves the queue yet.
    port.holdOpen.store(true);
    ports.open(1, 9600, nullptr, nullptr);
    int accepted = 0;
    for (std::uint8_t i = 0; i < 41; ++i) accepted += ports.send(1, &i, 1) ? 1 : 0;
    char text[64];
    std::snprintf(text, sizeof text, "accepted %d, queued %u", accepted, unsigned(ports.queuedPackets(1)));
    s.log(text);
    port.holdOpen.store(false);
    spinUntil([&] { return port.writes() == 40; });
    bool inOrder = port.bytesWritten() == 40;
    for (std::size_t i = 0; i < port.bytesWritten(); ++i) inOrder = inOrder && port.output()[i] == i;
    s.log(inOrder ? "sent in order" : "sent out of order");
    // Once sent, the queue takes packets again.
    const std::uint8_t more = 0x7F;
    s.log(ports.send(1, &more, 1) ? "room again" : "still full");
  });
  EXPECT_THAT(log, ElementsAre("accepted 40, queued 40", "sent in order", "room again"));
}

TEST(SerialPorts, ARateChangeSendsSeventeenZerosAtTheOldRateThenAZeroAtTheNew) {
  const auto log = withPorts([](KernelScenario& s, SerialPorts& ports, FakeSerialPort& port) {
    ports.open(1, 115200, nullptr, nullptr);
    // The line has been set to the port's rate.
    spinUntil([&] { return port.configures() == 1; });
    ports.setBaud(1, 115200);  // the same rate: nothing to send
    s.log(ports.queuedPackets(1) == 0 ? "same rate: nothing queued" : "same rate: queued");
    ports.setBaud(1, 57600);
    spinUntil([&] { return port.writes() == 3; });
    // The line switches once: the zero byte that starts the new rate, then the queued one.
    logNotes(s, port);
    bool zeros = port.bytesWritten() == 19;
    for (std::size_t i = 0; i < port.bytesWritten(); ++i) zeros = zeros && port.output()[i] == 0;
    s.log(zeros ? "19 zero bytes" : "other bytes");
    s.log(ports.baud(1) == 57600 ? "port at 57600" : "port at another rate");
  });
  EXPECT_THAT(log, ElementsAre("same rate: nothing queued", "rate 115200;write 17;rate 57600;write 1;write 1;",
                               "19 zero bytes", "port at 57600"));
}

SerialPorts* serialPortsUnderTest = nullptr;

// Notes what reaches the callback and where it runs.
void noteReceived(const SharedArray<std::uint8_t>& data, std::int32_t count, void* context) {
  auto& s = *static_cast<KernelScenario*>(context);
  char text[96];
  std::snprintf(text, sizeof text, "received %.*s (%d bytes), %s, %s", int(count), reinterpret_cast<const char*>(data.data()),
                int(count), Kernel::instance().inInterrupt() ? "in the interrupt bracket" : "outside the bracket",
                Task::ofThisThread() == nullptr ? "on a host thread" : "on a task");
  s.log(text);
  // Sending from the callback only queues.
  const std::uint8_t echo[] = {'o', 'k'};
  serialPortsUnderTest->send(1, echo, 2);
}

TEST(SerialPorts, ReceivedBytesReachTheCallbackInsideTheInterruptBracket) {
  const auto log = withPorts([](KernelScenario& s, SerialPorts& ports, FakeSerialPort& port) {
    serialPortsUnderTest = &ports;
    ports.open(1, 115200, &noteReceived, &s);
    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    port.feed(hello, sizeof hello);
    spinUntil([&] { return port.allDelivered() && port.writes() == 1; });
    s.log(port.bytesWritten() == 2 && port.output()[0] == 'o' ? "answer sent" : "no answer");
  });
  EXPECT_THAT(log, ElementsAre("received hello (5 bytes), in the interrupt bracket, on a host thread", "answer sent"));
}

TEST(SerialPorts, PortsOpenOnceCloseAndReopenAndAMissingHostPortClosesQuietly) {
  const auto log = withPorts([](KernelScenario& s, SerialPorts& ports, FakeSerialPort& port) {
    auto said = [&s](bool value, const char* text) {
      char line[80];
      std::snprintf(line, sizeof line, "%s: %s", text, value ? "yes" : "no");
      s.log(line);
    };
    said(ports.open(4, 9600, nullptr, nullptr), "open port 4");
    said(ports.open(1, 9600, nullptr, nullptr), "open port 1");
    said(ports.open(1, 9600, nullptr, nullptr), "open port 1 again");
    spinUntil([&] { return port.linesOpen.load() == 1; });
    ports.close(1);
    said(port.linesOpen.load() == 0, "line let go after close");
    const std::uint8_t byte = 1;
    said(ports.send(1, &byte, 1), "send after close");
    said(ports.open(1, 9600, nullptr, nullptr), "open port 1 after close");
    // Port 0 does not exist on this host: its thread ends and the port is closed again.
    said(ports.open(0, 9600, nullptr, nullptr), "open port 0");
    spinUntil([&] { return !ports.isOpen(0); });
    said(ports.send(0, &byte, 1), "send to port 0");
    ports.closeAll();
    said(ports.runningThreads() == 0 && port.linesOpen.load() == 0, "all threads ended");
  });
  EXPECT_THAT(log, ElementsAre("open port 4: no", "open port 1: yes", "open port 1 again: no",
                               "line let go after close: yes", "send after close: no",
                               "open port 1 after close: yes", "open port 0: yes", "send to port 0: no",
                               "all threads ended: yes"));
}

}  // namespace
}  // namespace r50::test

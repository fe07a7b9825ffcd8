// A request and its reply between two device tasks through message queues, against a plain
// mutex and condition-variable ping-pong between two host threads, measured in the same run.
//
// The client (priority 100) sends a request naming its reply queue to the server (110), which
// outranks it and runs at once, takes the request and sends the reply; the client's send then
// finds the reply and returns. Each round trip makes two messages in the device heap and two task
// switches.
#include <benchmark/benchmark.h>

#include "bench/BenchDevice.h"
#include "bench/RatioReporter.h"
#include "bench/ThreadPingPong.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"

namespace {

using namespace r50;

constexpr int kRoundTripsPerIteration = 1000;

class RequestReply {
 public:
  RequestReply() {
    client_ = new Task(100, &RequestReply::clientEntry, 4096, "Client", this);
    server_ = new Task(110, &RequestReply::serverEntry, 4096, "Server", this);
    device_.kernel().startFirstTask(*client_);
  }

  void roundTrips(std::uint32_t n) { device_.run(n); }

 private:
  static void clientEntry(void* self) { static_cast<RequestReply*>(self)->client(); }
  static void serverEntry(void* self) { static_cast<RequestReply*>(self)->server(); }

  void client() {
    MessageQueue reply;
    device_.kernel().startTask(*server_);  // makes its queue and waits on it
    for (std::uint32_t done = 0;;) {
      const std::uint32_t wanted = device_.awaitRequested(done);
      while (done != wanted) {
        auto request =
            SharedHandle<Message>(new Message(20, Message::kFirstRequestCode, reply.id()));
        queueDirectory().send(serverQueue_, request, -1);
        SharedHandle<Message> answer;
        reply.get(answer);
        ++done;
      }
      device_.reportCompleted(done);
    }
  }

  void server() {
    MessageQueue queue;
    serverQueue_ = queue.id();
    for (;;) {
      SharedHandle<Message> request = queue.receive();
      queueDirectory().send(request->replyQueue, SharedHandle<Message>(new Message(20, 1)));
    }
  }

  bench::BenchDevice device_;
  Task* client_;
  Task* server_;
  QueueId serverQueue_;
};

BENCHMARK(bench::deviceRoundTrips<RequestReply, kRoundTripsPerIteration>)
    ->Name("BM_QueueRequestReplyRoundTrip")
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK(bench::mutexConditionVariableRoundTrips<kRoundTripsPerIteration>)
    ->Name("BM_MutexConditionVariableRoundTrip")
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(
      argc, argv, "queue request/reply round trip / mutex+condvar round trip",
      "BM_QueueRequestReplyRoundTrip", "BM_MutexConditionVariableRoundTrip", 3.0);
}

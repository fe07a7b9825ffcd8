#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/MessageQueue.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"

namespace r50::test {

// A sonar engine of its own with its task's queue, driven by hand on the test's thread: each
// cycle() is one 50 ms duty followed by everything it sets off in the engine's queue (the ping
// request, the demo source's messages, the ping). Without a running kernel the engine's mutex and
// the queues work on the calling thread alone.
class SonarEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int record : {5, 6, 7, 8, 12, 16, 70, 71, 72, 73, 74, 77}) dataStorage().remove(record);
    engine_ = new SonarEngine;
    queue_ = new MessageQueue;
    engine_->start(queue_->id());
    // The emulator's demo mode, as the setup layer applies it.
    engine_->setSimulator(SimulatorRecord{1, -1, 1});
  }

  void TearDown() override {
    delete queue_;
    delete engine_;
    queue_ = nullptr;
    engine_ = nullptr;
  }
  // A new engine, for the next row of a table of cases.
  void restart() {
    TearDown();
    SetUp();
  }

  // Handles every message waiting in the engine's queue.
  void drain() {
    SharedHandle<Message> message;
    while (queue_->get(message) == ResultOk) engine_->handle(*message);
  }
  // One 50 ms duty and its ping.
  void cycle() {
    engine_->pingTick();
    drain();
  }
  void cycles(int n) {
    for (int i = 0; i < n; ++i) cycle();
  }
  // The range record with a different chart speed or range.
  RangeRecord rangeWith(std::uint16_t speed, float top, float bottom) {
    RangeRecord range = engine_->range();
    range.chartSpeed = speed;
    range.rangeTop = top;
    range.rangeBottom = bottom;
    return range;
  }

  SonarEngine& engine() { return *engine_; }
  MessageQueue& queue() { return *queue_; }

 private:
  SonarEngine* engine_ = nullptr;
  MessageQueue* queue_ = nullptr;
};

}  // namespace r50::test

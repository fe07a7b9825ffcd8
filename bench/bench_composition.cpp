// One full composition of the screen by the group manager against the 200 ms in which it
// coalesces the redraw requests of the event generator: a page of two panes (a data box and a
// chart-sized pane) under a menu overlay, each window painting its frame, a fill and lines of
// text into the 320 x 320 screen Surface, and the Surface presented to an LCD that copies the
// frame. The share printed is the fraction of one coalescing period a composition takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench/RatioReporter.h"
#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/ColourSlot.h"
#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsRegistry.h"
#include "host/lcd/LcdPng.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "platform/LcdPanel.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/PaneElement.h"
#include "storage/DataStorage.h"

namespace {

using namespace r50;

class CopyingPanel final : public platform::LcdPanel {
 public:
  std::uint8_t* pixelBuffer() override { return pixels_; }
  void present(const std::uint8_t* frame) override {
    if (frame != pixels_) std::memcpy(pixels_, frame, kFrameBytes);
  }
  void sync() override {}
  void setContrast(std::int16_t) override {}
  void setBrightness(std::int16_t) override {}
  void setBacklight(std::uint8_t) override {}

 private:
  std::uint8_t pixels_[kFrameBytes] = {};
};

// A window that paints as a form does: its frame, a title bar and rows of text.
class PaintingWindow final : public ManagedWindow, public HeapObject {
 public:
  PaintingWindow(const WindowIdentity& identity, const WindowPlace& place, const SurfaceHandle& screen,
                 GraphicsRegistry& registry)
      : identity_(identity), place_(place), canvas_(screen, &registry) {
    // An overlay's record covers the screen; the menu itself is a box in the middle of it.
    if (identity.category != 0) place_ = {40, 40, 240, 240};
  }
  void dispatch(std::uint32_t event) override {
    if (event < WindowEvent::PaintUnselectedPane || event > WindowEvent::PaintSelectingBlinkOn) return;
    const int x1 = place_.x, y1 = place_.y, x2 = place_.x + place_.width - 1, y2 = place_.y + place_.height - 1;
    canvas_.setClip(x1, y1, x2, y2);
    canvas_.setColourIndex(SlotFill, 15);
    canvas_.setColourIndex(SlotPen, 0);
    canvas_.setColourIndex(SlotText, 0);
    canvas_.box(x1, y1, x2, y2, BoxRaised);
    canvas_.setColourIndex(SlotFillAlternate, 0);
    canvas_.box(x1 + 2, y1 + 2, x2 - 2, y1 + 16, BoxFillAlternate);
    canvas_.setFont(9);
    canvas_.setColourIndex(SlotText, 15);
    canvas_.drawText(x1 + 4, y1 + 4, title_);
    canvas_.setColourIndex(SlotText, 0);
    canvas_.setFont(11);
    for (int y = y1 + 20; y + 14 < y2; y += 16) canvas_.drawText(x1 + 6, y, line_);
  }
  WindowIdentity identity() const override { return identity_; }

 private:
  WindowIdentity identity_;
  WindowPlace place_;
  Canvas canvas_;
  String title_{"Digital Data"};
  String line_{"Depth 23.4 ft  Temp 18.2 C"};
};

class PaintingFactory final : public WindowMaker {
 public:
  PaintingFactory(GroupManager& manager, GraphicsRegistry& registry) : manager_(manager), registry_(registry) {}
  std::uint32_t make(const WindowIdentity& identity, const WindowPlace& place, QueueId,
                     SharedHandle<ManagedWindow>& window) override {
    window = SharedHandle<ManagedWindow>(new PaintingWindow(identity, place, manager_.screen(), registry_));
    return 0;
  }

 private:
  GroupManager& manager_;
  GraphicsRegistry& registry_;
};

struct Composer {
  Composer()
      : registry(new GraphicsRegistry(&panel)), manager(new GroupManager), factory(*manager, *registry),
        queue(new MessageQueue) {
    auto pane = [](std::uint32_t id, std::uint16_t x, std::uint16_t w) {
      PaneElement p;
      p.identity = {0, 8, id};
      p.x = x;
      p.width = w;
      p.height = 320;
      return p.encode();
    };
    dataStorage().setGroupName(3, String("Sonar"));
    dataStorage().setGroupAttribute(3, 10);
    dataStorage().addElement(3, 0, pane(1005, 0, 90));
    dataStorage().addElement(3, 0, pane(1000, 90, 230));
    GroupManager::Ports ports;
    ports.windows = &factory;
    ports.graphics = registry.get();
    manager->setPorts(ports);
    manager->start(*queue);
    GroupManagerClient sender(queue->id());
    sender.startInterface();
    for (std::uint32_t component : {DataStorageId, ModeServerId}) {
      queueDirectory().send(queue->id(), SharedHandle<Message>(new ProviderNotification(component, QueueId{1, 0}, {1, 0, 0})), 0);
    }
    sender.openWindow({1, 8, 0});
    pump();
  }
  void pump() {
    while (manager->runOnce()) {
    }
  }
  // One full composition: every window paints, the screen is presented.
  void compose() {
    GroupManagerClient(queue->id()).requestRedraw(0);
    pump();
  }

  // Writes the composed screen as a PNG in 16 grays, to look at.
  void writePng(const char* file) {
    compose();
    std::uint32_t palette[16];
    for (std::uint32_t g = 0; g < 16; ++g) palette[g] = 0xFF000000u | (g * 17u) * 0x010101u;
    lcd::writeFileBytes(file, lcd::encodeLcdPng(panel.pixelBuffer(), palette), nullptr);
  }

  CopyingPanel panel;
  std::unique_ptr<GraphicsRegistry> registry;
  std::unique_ptr<GroupManager> manager;
  PaintingFactory factory;
  MessageQueue* queue;
};

Composer& theComposer() {
  static Composer* composer = new Composer;
  return *composer;
}

void BM_FullComposition(benchmark::State& state) {
  Composer* composer = &theComposer();
  if (composer->manager->paneCount() != 2 || composer->manager->overlayCount() != 1) {
    state.SkipWithError("the page did not open with two panes and an overlay");
    return;
  }
  const std::uint32_t before = composer->manager->compositions();
  for (auto _ : state) composer->compose();
  if (composer->manager->compositions() - before != state.iterations()) state.SkipWithError("a composition was missed");
}
BENCHMARK(BM_FullComposition)->UseRealTime()->MinTime(1.0);

void BM_CoalescingPeriod(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}
BENCHMARK(BM_CoalescingPeriod)->UseRealTime()->Iterations(5);

}  // namespace

// With R50_COMPOSITION_PNG set, the composed screen is also written to that file.
int main(int argc, char** argv) {
  if (const char* file = std::getenv("R50_COMPOSITION_PNG")) theComposer().writePng(file);
  r50::bench::runAndPrintRatio(argc, argv, "full composition / redraw coalescing period", "BM_FullComposition",
                               "BM_CoalescingPeriod", 0.01);
}

// The chart page's paint of one ping against the 60 ms between two pings of the demo mode: the
// frame and title, the chart area's background, the zoom bar, the view copied from the sonar
// engine (289 x 304), the amplitude strip from the newest column, the depth scale and the digital
// depth, into the screen Surface, on the full-screen page {0, 8, 1000} at zoom step 0. The engine
// has pinged a full chart width beforehand, so the view and the column are those of a running
// chart.
//
// The baseline is one ping cycle of the device: 60 ms of the host's clock, measured in the same
// run. The share printed is the fraction of the processor the chart page takes to show every ping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench/RatioReporter.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/MessageQueue.h"
#include "pages/chart/ChartPage.h"
#include "servers/MenuServer.h"
#include "services/EventGenerator.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"
#include "servers/WindowEvent.h"
#include "ui/WindowTable.h"

namespace {

using namespace r50;

class ChartScene {
 public:
  ChartScene() {
    SonarEngine& engine = sonarEngine();
    engine.start(sonarQueue_.id());
    engine.setSimulator(SimulatorRecord{1, -1, 1});
    engine.subscribe(SonarEngine::Notification::ColumnData, eventQueue_.id(), 1);
    engine.subscribe(SonarEngine::Notification::DepthUpdate, eventQueue_.id(), 2);
    graphicsRegistry().createSurface(320, 320, false, SurfaceScreen, screen_);
    table_.providerPresent(10);
    ScreenPorts ports;
    ports.store = &dataStorage();
    ports.graphics = &graphicsRegistry();
    ports.events = &eventGenerator();
    ports.sonar = &engine;
    ports.menus = &menuServer();
    const WindowArgs args{WindowIdentity{WindowCategory::Page, kToolkitGroup, ChartPage::kDataChartId}, WindowPlace{},
                          managerQueue_.id(), &lock_, makeShared<Canvas>(screen_, &graphicsRegistry()), &table_, 0,
                          ports};
    page_ = ChartPage::make(args);
    table_.registerWindow(*page_);
    page_->dispatch(WindowEvent::Activate);
    for (int i = 0; i < 320; ++i) ping();
  }

  void ping() {
    sonarEngine().pingTick();
    SharedHandle<Message> message;
    while (sonarQueue_.get(message) == ResultOk) sonarEngine().handle(*message);
    while (eventQueue_.get(message) == ResultOk) eventGenerator().handle(message);
  }

  void paint() {
    page_->dispatch(WindowEvent::PaintNormal);
    // The page's requests to the group manager are not kept.
    SharedHandle<Message> message;
    while (managerQueue_.get(message) == ResultOk) {
    }
  }

 private:
  MessageQueue sonarQueue_;
  MessageQueue eventQueue_;
  MessageQueue managerQueue_;
  SurfaceHandle screen_;
  WindowTable table_{dataStorage(), graphicsRegistry()};
  Mutex lock_;
  SharedHandle<FormWindow> page_;
};

void BM_ChartPagePaint(benchmark::State& state) {
  static ChartScene* scene = new ChartScene;
  for (auto _ : state) scene->paint();
}
BENCHMARK(BM_ChartPagePaint)->UseRealTime()->MinTime(1.0);

void BM_PingCycle(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(60));
}
BENCHMARK(BM_PingCycle)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  r50::bench::runAndPrintRatio(argc, argv, "chart page paint / ping cycle", "BM_ChartPagePaint",
                               "BM_PingCycle", 0.01);
}

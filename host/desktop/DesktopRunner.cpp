#include "host/desktop/DesktopRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <vector>

#include "host/desktop/DesktopWaveOutput.h"
#include "host/desktop/DeviceSignals.h"
#include "host/desktop/FaceplateArt.h"
#include "host/desktop/FaceplateWindow.h"
#include "host/desktop/KernelDeviceLink.h"
#include "host/desktop/WindowPlacement.h"
#include "host/desktop/WindowPositionFile.h"
#include "host/platform/HostPlatform.h"
#include "host/platform/DataPort.h"
#include "host/TerminationSignals.h"
#include "kernel/Initialization.h"
#include "unit/UnitTaskTable.h"

namespace r50::desktop {

namespace {

// The program's shell for the device: the exit request also wakes the window's thread.
class DesktopShell final : public platform::Shell {
 public:
  DesktopShell(platform::HostPlatform& host, DeviceSignals& deviceSignals) : host_(host), signals_(deviceSignals) {}
  void requestExit() override {
    host_.requestExit();
    signals_.post(DeviceSignals::Exit);
  }

 private:
  platform::HostPlatform& host_;
  DeviceSignals& signals_;
};

bool hasText(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

Rect toRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

std::string missingDisplayMessage() {
  if (hasText("QT_QPA_PLATFORM") || hasText("DISPLAY") || hasText("WAYLAND_DISPLAY")) return {};
  return "no display to open the faceplate window on (DISPLAY is not set).\n"
         "Run it on a desktop, under a virtual display with\n"
         "  xvfb-run -s '-screen 0 1280x1024x24' r50emu ...\n"
         "or without a window: r50emu --headless --run-for 10s --screenshot screen.png";
}

int runDesktop(const char* argv0, const DesktopOptions& options, std::ostream& errors) {
  if (std::string message = missingDisplayMessage(); !message.empty()) {
    errors << "r50emu: " << message << "\n";
    return 2;
  }
  // A display that cannot be reached makes the platform fall back to drawing off screen, which
  // is noticed below, instead of aborting the program.
  const bool platformChosen = hasText("QT_QPA_PLATFORM");
  if (!platformChosen) {
    qputenv("QT_QPA_PLATFORM", hasText("DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
  }
  // The toolkit sees only the program's name: the emulator's own arguments are not its options.
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(argv0), nullptr};
  auto* application = new QApplication(argc, argv);
  if (!platformChosen && QGuiApplication::platformName() == QLatin1String("offscreen")) {
    const char* display = std::getenv(hasText("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY");
    errors << "r50emu: cannot open the display '" << (display ? display : "") << "'.\n"
           << "Run it under a virtual display with xvfb-run -s '-screen 0 1280x1024x24' r50emu ...\n"
           << "or without a window: r50emu --headless\n";
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("r50emu"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/faceplate/icon.svg")));

  // Where the window opens, and so the screen whose pixel ratio the artwork is drawn for.
  const int width = kFaceplateWidth * options.scale;
  const int height = kFaceplateHeight * options.scale;
  std::vector<Rect> workAreas;
  for (QScreen* screen : QGuiApplication::screens()) workAreas.push_back(toRect(screen->availableGeometry()));
  const Rect primary = toRect(QGuiApplication::primaryScreen()->geometry());
  const Point at = WindowPlacement::place(WindowPositionFile::read(options.paths.windowPosition),
                                          width, height, workAreas, primary);
  QScreen* screen = QGuiApplication::screenAt(QPoint(at.x + width / 2, at.y + height / 2));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();

  QString problem;
  std::optional<FaceplateArt> art =
      options.skinFile.empty()
          ? FaceplateArt::fromArtwork(options.scale, screen->devicePixelRatio(), &problem)
          : FaceplateArt::fromSkin(options.skinFile, options.scale, &problem);
  if (!art) {
    errors << "r50emu: " << problem.toStdString() << "\n";
    return 2;
  }

  // The platform, the shell and the window live as long as the process: the device's threads
  // keep using them until it ends.
  auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Real, options.paths.flash);
  auto* deviceSignals = new DeviceSignals;
  auto* shell = new DesktopShell(*host, *deviceSignals);
  // The sound device is opened here, on the window's thread; without one the unit runs silent.
  auto* wave = new DesktopWaveOutput(errors);
  auto* platform = new platform::Platform{host->platform().threads, host->clock(), *shell,
                                          host->platform().flash, &host->lcd(), wave};
  platform->serial = platform::openDataPortForRun(options.serialDevice, std::cout, errors);
  auto* link = new KernelDeviceLink;
  auto* window = new FaceplateWindow(std::move(*art), host->lcd(), *link, *deviceSignals);
  // Leaves the event loop directly: a quit would first ask the window to close, which it
  // answers with another shutdown request.
  QObject::connect(window, &FaceplateWindow::deviceExited, application, [] { QApplication::exit(0); });
  window->move(at.x, at.y);
  startDevice(*platform, options.mode, {nullptr, nullptr, kUnitTaskTable});
  // SIGTERM and SIGINT power the unit off like the window's Exit: the settings are saved, the
  // window's position written, and the program ends.
  host::watchTerminationSignals(&host::requestDevicePowerOff, [host] { return host->exitRequested(); });
  window->show();
  window->activateWindow();
  QApplication::exec();

  // The device has powered off. Writing the position may fail (a read-only folder): the next
  // start then simply centres the window.
  WindowPositionFile::write(options.paths.windowPosition, {window->x(), window->y()});
  return 0;
}

}  // namespace r50::desktop

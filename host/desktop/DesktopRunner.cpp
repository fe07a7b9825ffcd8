#include "host/desktop/DesktopRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <iostream>
#include <ostream>
#include <utility>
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

// The screens' areas without their panels, the primary screen's first.
std::vector<Rect> workAreas() {
  std::vector<Rect> areas{toRect(QGuiApplication::primaryScreen()->availableGeometry())};
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen())
      areas.push_back(toRect(screen->availableGeometry()));
  }
  return areas;
}

std::string scaleLoweredMessage(int asked, int shown) {
  return "the window at scale " + std::to_string(asked) +
         "x does not fit the screen; it is shown at " + std::to_string(shown) + "x";
}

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

  // Where the window opens and how large, and so the screen whose pixel ratio the artwork is
  // drawn for.
  const std::string& positionFile = options.paths.windowPosition;
  const int requested =
      options.scaleGiven ? options.scale : WindowPositionFile::readScale(positionFile).value_or(1);
  const Placement placed =
      WindowPlacement::place(WindowPositionFile::read(positionFile), requested, workAreas());
  const int width = kFaceplateWidth * placed.scale;
  const int height = kFaceplateHeight * placed.scale;
  QScreen* screen =
      QGuiApplication::screenAt(QPoint(placed.at.x + width / 2, placed.at.y + height / 2));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();

  auto makeArt = [skin = options.skinFile](int scale, qreal pixelRatio, QString* problem) {
    return skin.empty() ? FaceplateArt::fromArtwork(scale, pixelRatio, problem)
                        : FaceplateArt::fromSkin(skin, scale, problem);
  };
  QString problem;
  std::optional<FaceplateArt> art = makeArt(placed.scale, screen->devicePixelRatio(), &problem);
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
  window->move(placed.at.x, placed.at.y);
  window->setClock(&host->clock());
  window->setSettingsFiles(QString::fromStdString(options.paths.flash),
                           QString::fromStdString(positionFile));
  if (!WindowPositionFile::canWrite(positionFile)) {
    const std::string message =
        "the window's position and scale will not be kept: " + positionFile + " cannot be written";
    errors << "r50emu: " << message << "\n";
    window->showNotice(QString::fromStdString(message));
  }
  if (placed.scaleLowered) {
    const std::string message = scaleLoweredMessage(requested, placed.scale);
    errors << "r50emu: " << message << "\n";
    window->showNotice(QString::fromStdString(message));
  }
  QObject::connect(window, &FaceplateWindow::muteChanged, window,
                   [wave](bool muted) { wave->setMuted(muted); });
  // A scale from the menu: lowered to what fits the screen the window is on, and the window
  // moved if its keys would leave the screen.
  QObject::connect(
      window, &FaceplateWindow::scaleRequested, window, [window, makeArt, positionFile](int scale) {
        const Placement now =
            WindowPlacement::place(Point{window->x(), window->y()}, scale, workAreas());
        if (now.scale != window->scale()) {
          QString refusal;
          std::optional<FaceplateArt> scaled =
              makeArt(now.scale, window->devicePixelRatioF(), &refusal);
          if (!scaled) return window->showNotice(refusal);
          window->setArt(std::move(*scaled));
        }
        window->move(now.at.x, now.at.y);
        if (now.scaleLowered)
          window->showNotice(QString::fromStdString(scaleLoweredMessage(scale, now.scale)));
        if (!WindowPositionFile::write(positionFile, now.at, now.scale)) {
          window->showNotice(
              QStringLiteral(
                  "The window's position and scale will not be kept: %1 cannot be written.")
                  .arg(QString::fromStdString(positionFile)));
        }
      });
  // What the device's side finds wrong later (the flash file refused, the sound device gone)
  // is shown in the window once, as soon as it is known.
  auto* watch = new QTimer(window);
  QObject::connect(watch, &QTimer::timeout, window,
                   [window, host, wave, told = std::make_shared<std::pair<bool, bool>>()] {
                     if (!told->first && *host->flashWarning() != '\0') {
                       told->first = true;
                       window->showNotice(QString::fromLocal8Bit(host->flashWarning()));
                     }
                     if (!told->second && wave->isSilent()) {
                       told->second = true;
                       window->showNotice(QString::fromLatin1(DesktopWaveOutput::kNoDeviceMessage));
                     }
                   });
  watch->start(250);
  startDevice(*platform, options.mode, {nullptr, nullptr, kUnitTaskTable});
  // SIGTERM and SIGINT power the unit off like the window's Exit: the settings are saved, the
  // window's position written, and the program ends.
  host::watchTerminationSignals(&host::requestDevicePowerOff, [host] { return host->exitRequested(); });
  window->show();
  window->activateWindow();
  QApplication::exec();

  // The device has powered off. A recording still running is finished. Writing the position may
  // fail (a read-only folder): the next start then simply centres the window.
  window->stopRecording();
  WindowPositionFile::write(positionFile, {window->x(), window->y()}, window->scale());
  return 0;
}

}  // namespace r50::desktop

#include "host/desktop/DesktopRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "host/TerminationSignals.h"
#include "host/desktop/DesktopWaveOutput.h"
#include "host/desktop/DeviceSignals.h"
#include "host/desktop/FaceplateArt.h"
#include "host/desktop/FaceplateWindow.h"
#include "host/desktop/UnitDeviceLink.h"
#include "host/desktop/WindowPlacement.h"
#include "host/desktop/WindowPositionFile.h"
#include "host/platform/DataPort.h"
#include "host/platform/HostPlatform.h"
#include "unit/UnitDevice.h"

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

// Draws the faceplate at a scale for a screen's pixel ratio: the built-in artwork, or the skin
// given. Nothing, with the reason in `problem`, when it cannot.
using ArtMaker =
    std::function<std::optional<FaceplateArt>(int scale, qreal pixelRatio, QString* problem)>;

ArtMaker artMaker(const std::string& skin) {
  return [skin](int scale, qreal pixelRatio, QString* problem) {
    return skin.empty() ? FaceplateArt::fromArtwork(scale, pixelRatio, problem)
                        : FaceplateArt::fromSkin(skin, scale, problem);
  };
}

// The toolkit on the user's display. A display that cannot be reached makes the platform fall
// back to drawing off screen, which is noticed here instead of aborting the program: then null,
// with what to do instead on `errors`.
QApplication* openApplication(const char* argv0, std::ostream& errors) {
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
    return nullptr;
  }
  QApplication::setApplicationName(QStringLiteral("r50emu"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/faceplate/icon.svg")));
  return application;
}

// Where the window opens and how large, and so the screen whose pixel ratio the artwork is drawn
// for.
struct Opening {
  int requestedScale = 1;
  Placement placed;
  QScreen* screen = nullptr;
};

Opening planOpening(const DesktopOptions& options) {
  const std::string& positionFile = options.paths.windowPosition;
  Opening opening;
  opening.requestedScale =
      options.scaleGiven ? options.scale : WindowPositionFile::readScale(positionFile).value_or(1);
  opening.placed = WindowPlacement::place(WindowPositionFile::read(positionFile),
                                          opening.requestedScale, workAreas());
  const int width = kFaceplateWidth * opening.placed.scale;
  const int height = kFaceplateHeight * opening.placed.scale;
  opening.screen = QGuiApplication::screenAt(
      QPoint(opening.placed.at.x + width / 2, opening.placed.at.y + height / 2));
  if (opening.screen == nullptr) opening.screen = QGuiApplication::primaryScreen();
  return opening;
}

// What the unit runs on behind the window. It lives as long as the process: the device's
// threads keep using it until it ends.
struct DeviceHost {
  platform::HostPlatform* host = nullptr;
  DeviceSignals* deviceSignals = nullptr;
  DesktopWaveOutput* wave = nullptr;
  platform::Platform* platform = nullptr;
};

DeviceHost makeDeviceHost(const DesktopOptions& options, std::ostream& errors) {
  DeviceHost device;
  device.host = new platform::HostPlatform(platform::HostPlatform::Time::Real, options.paths.flash);
  device.deviceSignals = new DeviceSignals;
  auto* shell = new DesktopShell(*device.host, *device.deviceSignals);
  // The sound device is opened here, on the window's thread; without one the unit runs silent.
  device.wave = new DesktopWaveOutput(errors);
  platform::HostPlatform& host = *device.host;
  device.platform = new platform::Platform{host.platform().threads, host.clock(), *shell,
                                           host.platform().flash, &host.lcd(), device.wave};
  device.platform->serial = platform::openDataPortForRun(options.serialDevice, std::cout, errors);
  return device;
}

// The faceplate window over the unit, where the opening placed it, with a notice for each thing
// the user should know from the start.
FaceplateWindow* makeWindow(FaceplateArt art, const DeviceHost& device,
                            const DesktopOptions& options, const Opening& opening,
                            std::ostream& errors) {
  auto* link = new UnitDeviceLink;
  auto* window =
      new FaceplateWindow(std::move(art), device.host->lcd(), *link, *device.deviceSignals);
  window->move(opening.placed.at.x, opening.placed.at.y);
  window->setClock(&device.host->clock());
  const std::string& positionFile = options.paths.windowPosition;
  window->setSettingsFiles(QString::fromStdString(options.paths.flash),
                           QString::fromStdString(positionFile));
  if (!WindowPositionFile::canWrite(positionFile)) {
    const std::string message =
        "the window's position and scale will not be kept: " + positionFile + " cannot be written";
    errors << "r50emu: " << message << "\n";
    window->showNotice(QString::fromStdString(message));
  }
  if (opening.placed.scaleLowered) {
    const std::string message = scaleLoweredMessage(opening.requestedScale, opening.placed.scale);
    errors << "r50emu: " << message << "\n";
    window->showNotice(QString::fromStdString(message));
  }
  DesktopWaveOutput* wave = device.wave;
  QObject::connect(window, &FaceplateWindow::muteChanged, window,
                   [wave](bool muted) { wave->setMuted(muted); });
  return window;
}

// A scale from the menu: lowered to what fits the screen the window is on, and the window moved
// if its keys would leave the screen. The new scale and position are kept.
void followScaleMenu(FaceplateWindow* window, const ArtMaker& makeArt,
                     const std::string& positionFile) {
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
}

// What the device's side finds wrong later (the flash file refused, the sound device gone) is
// shown in the window once, as soon as it is known.
void watchDeviceWarnings(FaceplateWindow* window, const DeviceHost& device) {
  auto* watch = new QTimer(window);
  QObject::connect(watch, &QTimer::timeout, window,
                   [window, host = device.host, wave = device.wave,
                    told = std::make_shared<std::pair<bool, bool>>()] {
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
  QApplication* application = openApplication(argv0, errors);
  if (application == nullptr) return 2;
  const Opening opening = planOpening(options);
  const ArtMaker makeArt = artMaker(options.skinFile);
  QString problem;
  std::optional<FaceplateArt> art =
      makeArt(opening.placed.scale, opening.screen->devicePixelRatio(), &problem);
  if (!art) {
    errors << "r50emu: " << problem.toStdString() << "\n";
    return 2;
  }

  const DeviceHost device = makeDeviceHost(options, errors);
  FaceplateWindow* window = makeWindow(std::move(*art), device, options, opening, errors);
  // Leaves the event loop directly: a quit would first ask the window to close, which it
  // answers with another shutdown request.
  QObject::connect(window, &FaceplateWindow::deviceExited, application,
                   [] { QApplication::exit(0); });
  followScaleMenu(window, makeArt, options.paths.windowPosition);
  watchDeviceWarnings(window, device);
  UnitDevice::start(*device.platform, options.mode);
  // SIGTERM and SIGINT power the unit off like the window's Exit: the settings are saved, the
  // window's position written, and the program ends.
  host::watchTerminationSignals([] { return UnitDevice().requestShutdown(); },
                                [host = device.host] { return host->exitRequested(); });
  window->show();
  window->activateWindow();
  QApplication::exec();

  // The device has powered off. A recording still running is finished. Writing the position may
  // fail (a read-only folder): the next start then simply centres the window.
  window->stopRecording();
  WindowPositionFile::write(options.paths.windowPosition, {window->x(), window->y()},
                            window->scale());
  return 0;
}

}  // namespace r50::desktop

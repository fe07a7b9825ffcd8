#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/desktop/DesktopRunner.h"
#include "host/desktop/FaceplateArt.h"
#include "host/desktop/FaceplateWindow.h"
#include "host/desktop/HostKeyMap.h"
#include "tests/host/HandClock.h"
#include "tests/host/lcd/GifReading.h"

namespace r50::desktop {
namespace {

// One application for the whole program, drawing off screen. It has two screens: the primary
// one of device pixel ratio 1, and beside it one of ratio 2, like a 200% desktop.
void ensureApplication() {
  if (QApplication::instance() != nullptr) return;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  QTemporaryDir folder;
  const QString config = folder.filePath(QStringLiteral("screens.json"));
  QFile file(config);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(R"({"screens": [
        {"name": "normal", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96,
         "dpr": 1},
        {"name": "dense", "x": 800, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96,
         "dpr": 2}]})");
    file.close();
  }
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
  static int argc = 1;
  static char name[] = "host_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // The file has been read and goes with the folder; programs the tests start see the variable
  // as it was.
  if (platform.isNull()) {
    qunsetenv("QT_QPA_PLATFORM");
  } else {
    qputenv("QT_QPA_PLATFORM", platform);
  }
}

// The screen of device pixel ratio 2.
QScreen* denseScreen() {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->devicePixelRatio() == 2) return screen;
  }
  return nullptr;
}

class RecordingLink : public DeviceLink {
 public:
  void reportKeys(KeyChange change, std::span<const std::int32_t> keys) override {
    for (std::int32_t key : keys) calls.push_back((change == KeyChange::Pressed ? "+" : "-") + std::to_string(key));
  }
  bool requestShutdown() override {
    calls.push_back("shutdown");
    return true;
  }
  void requestRefresh() override { calls.push_back("refresh"); }
  std::vector<std::string> calls;
};

// A window at scale 2 over a fresh LCD image, with the device calls recorded.
class FaceplateWindowTest : public testing::Test {
 protected:
  static constexpr int kScale = 2;

  void SetUp() override {
    ensureApplication();
    QString error;
    std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(kScale, 1, &error);
    ASSERT_TRUE(art) << error.toStdString();
    window_ = std::make_unique<FaceplateWindow>(std::move(*art), lcd_, link_, signals_);
  }

  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool autoRepeat = false) {
    QKeyEvent event(type, qtKey, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(window_.get(), &event);
  }
  void mouse(QEvent::Type type, QPoint faceplatePoint, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(faceplatePoint * kScale);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, window_->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &event);
  }
  // Lets the window take what the device's threads posted.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  lcd::LcdImage lcd_;
  RecordingLink link_;
  DeviceSignals signals_;
  std::unique_ptr<FaceplateWindow> window_;
};

struct QtKeyCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* reported;  // empty: not a faceplate key
};

class HostKeys : public FaceplateWindowTest, public testing::WithParamInterface<QtKeyCase> {};

// Each host key reaches its device key once, however long the host repeats it.
TEST_P(HostKeys, ReachTheirDeviceKeyOnce) {
  const QtKeyCase& c = GetParam();
  key(QEvent::KeyPress, c.key, c.modifiers);
  key(QEvent::KeyPress, c.key, c.modifiers, true);
  key(QEvent::KeyRelease, c.key, c.modifiers, true);
  key(QEvent::KeyPress, c.key, c.modifiers, true);
  key(QEvent::KeyRelease, c.key, c.modifiers);
  const std::string code = c.reported;
  std::vector<std::string> expected;
  if (!code.empty()) expected = {"+" + code, "-" + code};
  EXPECT_EQ(link_.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostKeys,
    testing::Values(QtKeyCase{Qt::Key_End, Qt::NoModifier, "11"},
                    QtKeyCase{Qt::Key_Return, Qt::NoModifier, "6"},
                    QtKeyCase{Qt::Key_Enter, Qt::KeypadModifier, "6"},
                    QtKeyCase{Qt::Key_Escape, Qt::NoModifier, "5"},
                    QtKeyCase{Qt::Key_F1, Qt::NoModifier, "8"},
                    QtKeyCase{Qt::Key_F2, Qt::NoModifier, "4"},
                    QtKeyCase{Qt::Key_F3, Qt::NoModifier, "12"},
                    QtKeyCase{Qt::Key_Minus, Qt::KeypadModifier, "9"},
                    QtKeyCase{Qt::Key_Plus, Qt::KeypadModifier, "10"},
                    QtKeyCase{Qt::Key_A, Qt::NoModifier, "9"},
                    QtKeyCase{Qt::Key_Z, Qt::ShiftModifier, "10"},
                    QtKeyCase{Qt::Key_Up, Qt::NoModifier, "0"},
                    QtKeyCase{Qt::Key_Down, Qt::KeypadModifier, "1"},
                    QtKeyCase{Qt::Key_Left, Qt::NoModifier, "2"},
                    QtKeyCase{Qt::Key_Right, Qt::NoModifier, "3"},
                    QtKeyCase{Qt::Key_Minus, Qt::NoModifier, ""},  // the main keyboard's minus
                    QtKeyCase{Qt::Key_Plus, Qt::NoModifier, ""},
                    QtKeyCase{Qt::Key_Home, Qt::NoModifier, ""}));

TEST_F(FaceplateWindowTest, PressOnEnterDragOffAndReleaseGivesOnePressAndOneRelease) {
  const int enter = 6;
  const QPoint centre(462 + 29, 346 + 22);
  mouse(QEvent::MouseButtonPress, centre);
  EXPECT_TRUE(window_->shownPressed(enter));
  mouse(QEvent::MouseMove, centre + QPoint(5, 0));
  mouse(QEvent::MouseMove, QPoint(462 - 3, 346 + 22));  // off the key's left edge
  EXPECT_FALSE(window_->shownPressed(enter));
  mouse(QEvent::MouseMove, centre);
  mouse(QEvent::MouseButtonRelease, centre);
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"+6", "-6"}));
}

TEST_F(FaceplateWindowTest, ClickingTheLogoOrTheHousingReachesNoKey) {
  mouse(QEvent::MouseButtonPress, QPoint(527, 150));  // "R-50"
  EXPECT_TRUE(window_->shownPressed(kProductButton));
  mouse(QEvent::MouseButtonRelease, QPoint(527, 150));
  mouse(QEvent::MouseButtonPress, QPoint(530, 83));  // the rocker's centre
  mouse(QEvent::MouseButtonRelease, QPoint(530, 83));
  EXPECT_TRUE(link_.calls.empty());
}

TEST_F(FaceplateWindowTest, CloseAndExitAskTheDeviceToPowerOffAndTheWindowStays) {
  QCloseEvent close;
  QCoreApplication::sendEvent(window_.get(), &close);
  EXPECT_FALSE(close.isAccepted());
  window_->exitAction()->trigger();
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"shutdown", "shutdown"}));

  // Once the device has powered off, the window lets itself be closed.
  bool exited = false;
  QObject::connect(window_.get(), &FaceplateWindow::deviceExited, [&] { exited = true; });
  signals_.post(DeviceSignals::Exit);
  settle();
  EXPECT_TRUE(exited);
  QCloseEvent late;
  QCoreApplication::sendEvent(window_.get(), &late);
  EXPECT_TRUE(late.isAccepted());
}

// Fills the LCD with one pixel value everywhere except the top-left pixel.
std::vector<std::uint8_t> frame(std::uint8_t value, std::uint8_t corner) {
  std::vector<std::uint8_t> bytes(platform::LcdPanel::kFrameBytes, static_cast<std::uint8_t>(value * 0x11));
  bytes[0] = static_cast<std::uint8_t>(corner << 4 | value);
  return bytes;
}

TEST_F(FaceplateWindowTest, PaintsTheLcdAtItsOpeningPixelForPixel) {
  lcd_.setBacklight(1);
  lcd_.present(frame(15, 0).data());
  settle();
  const QImage shot = window_->grab().toImage();
  const std::array<std::uint32_t, 16> palette = lcd::LcdImage::buildPalette(10, 10, true);
  const QPoint origin(80 * kScale, 76 * kScale);
  // The top-left LCD pixel is a 2 x 2 block of level 0, its neighbour level 15.
  for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
    EXPECT_EQ(shot.pixel(origin + d) & 0xFFFFFF, palette[0] & 0xFFFFFF);
  }
  EXPECT_EQ(shot.pixel(origin + QPoint(2, 0)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
  EXPECT_EQ(shot.pixel(origin + QPoint(639, 639)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
  // Just outside the opening is the bezel, not the LCD.
  EXPECT_NE(shot.pixel(origin + QPoint(-1, 100)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
}

TEST_F(FaceplateWindowTest, ScreenCopyTakesTheContentBeforeTheNextFrame) {
  lcd_.setBacklight(1);
  lcd_.present(frame(15, 3).data());
  window_->screenCopyAction()->trigger();
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"refresh"}));
  lcd_.present(frame(0, 0).data());
  settle();
  const QImage copy = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copy.size(), QSize(320, 320));
  const std::array<std::uint32_t, 16> palette = lcd::LcdImage::buildPalette(10, 10, true);
  EXPECT_EQ(copy.pixel(0, 0) & 0xFFFFFF, palette[3] & 0xFFFFFF);
  EXPECT_EQ(copy.pixel(1, 0) & 0xFFFFFF, palette[15] & 0xFFFFFF);
  EXPECT_EQ(copy.pixel(319, 319) & 0xFFFFFF, palette[15] & 0xFFFFFF);
}

// A device that presents nothing more still gets its screen copied, once, after a short wait.
TEST_F(FaceplateWindowTest, ScreenCopyWithoutANewFrameCopiesTheScreenAsItIs) {
  lcd_.setBacklight(1);
  lcd_.present(frame(7, 2).data());
  QGuiApplication::clipboard()->clear();
  window_->screenCopyAction()->trigger();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QImage copy = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copy.size(), QSize(320, 320));
  const std::array<std::uint32_t, 16> palette = lcd::LcdImage::buildPalette(10, 10, true);
  EXPECT_EQ(copy.pixel(0, 0) & 0xFFFFFF, palette[2] & 0xFFFFFF);
  EXPECT_EQ(copy.pixel(5, 5) & 0xFFFFFF, palette[7] & 0xFFFFFF);
  // The request is withdrawn: the next frame does not copy again.
  QGuiApplication::clipboard()->clear();
  lcd_.present(frame(0, 0).data());
  settle();
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

// Every command can be given from the keyboard, with a shortcut of its own that no faceplate key
// uses; the key help lists them with every faceplate key and the two settings files.
TEST_F(FaceplateWindowTest, EveryCommandHasItsOwnShortcutAndTheKeyHelpListsEverything) {
  const QList<QAction*> commands = window_->commands();
  ASSERT_EQ(commands.size(), 11);
  QStringList shortcuts;
  for (QAction* command : commands) {
    const QKeySequence shortcut = command->shortcut();
    ASSERT_EQ(shortcut.count(), 1) << command->text().toStdString();
    EXPECT_FALSE(shortcuts.contains(shortcut.toString())) << shortcut.toString().toStdString();
    shortcuts << shortcut.toString();
    const QKeyCombination combination = shortcut[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    EXPECT_EQ(hostKeyOf(press), HostKey::None) << shortcut.toString().toStdString();
  }
  window_->setSettingsFiles(QStringLiteral("/somewhere/r50emu.dat"),
                            QStringLiteral("/somewhere/r50emu.ini"));
  const QString help = window_->keyHelpText();
  for (const char* expected : {"ENT",
                               "EXIT",
                               "PAGES",
                               "MENU",
                               "WPT",
                               "ZOUT",
                               "ZIN",
                               "PWR",
                               "or A",
                               "or Z",
                               "arrow keys",
                               "Always on Top",
                               "Scale 4x",
                               "Mute",
                               "Start Recording",
                               "Save Screenshot",
                               "Keys",
                               "Exit",
                               "/somewhere/r50emu.dat",
                               "/somewhere/r50emu.ini"}) {
    EXPECT_TRUE(help.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                              << help.toStdString();
  }
}

// The scale commands ask the runner; the window changes only when it is given the new art, and
// its check mark always shows the scale it has.
TEST_F(FaceplateWindowTest, ScaleAndMuteCommandsReachTheRunner) {
  std::vector<int> scales;
  std::vector<bool> mutes;
  QObject::connect(window_.get(), &FaceplateWindow::scaleRequested,
                   [&](int scale) { scales.push_back(scale); });
  QObject::connect(window_.get(), &FaceplateWindow::muteChanged,
                   [&](bool muted) { mutes.push_back(muted); });
  window_->scaleAction(4)->trigger();
  EXPECT_EQ(scales, std::vector<int>{4});
  EXPECT_TRUE(window_->scaleAction(kScale)->isChecked());
  window_->scaleAction(kScale)->trigger();  // the scale it has: nothing to do
  EXPECT_EQ(scales, std::vector<int>{4});

  QString error;
  std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(1, 1, &error);
  ASSERT_TRUE(art) << error.toStdString();
  window_->setArt(std::move(*art));
  EXPECT_EQ(window_->size(), QSize(630, 478));
  EXPECT_EQ(window_->lcdArea(), QRect(80, 76, 320, 320));
  EXPECT_TRUE(window_->scaleAction(1)->isChecked());

  window_->muteAction()->trigger();
  window_->muteAction()->trigger();
  EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
}

TEST_F(FaceplateWindowTest, RecordsAndSavesTheScreenOrSaysWhyNot) {
  QTemporaryDir folder;
  r50::test::HandClock clock(false);
  EXPECT_FALSE(window_->recordAction()->isEnabled());  // no clock yet
  window_->setClock(&clock);
  EXPECT_TRUE(window_->recordAction()->isEnabled());
  const QString gif = folder.filePath(QStringLiteral("screen.gif"));
  ASSERT_TRUE(window_->startRecording(gif));
  EXPECT_EQ(window_->recordAction()->text(), QStringLiteral("Stop &Recording"));
  for (std::uint8_t level = 1; level <= 3; ++level) {
    clock.now += 500;
    lcd_.present(frame(level, 0).data());
  }
  clock.now += 500;
  window_->stopRecording();
  EXPECT_FALSE(window_->isRecording());
  EXPECT_EQ(window_->recordAction()->text(), QStringLiteral("Start &Recording..."));
  const test::PlayedGif played = test::playGif(QFile::encodeName(gif).toStdString());
  ASSERT_TRUE(played.ok) << played.problem;
  ASSERT_EQ(played.frames.size(), 4u);
  EXPECT_EQ(played.totalDelay(), 200);

  const QString png = folder.filePath(QStringLiteral("screen.png"));
  EXPECT_TRUE(window_->saveScreenshot(png));
  EXPECT_TRUE(QFile::exists(png));
  EXPECT_TRUE(window_->noticeText().isEmpty());

  // Files that cannot be made are reported in the window.
  EXPECT_FALSE(window_->saveScreenshot(folder.filePath(QStringLiteral("missing/screen.png"))));
  EXPECT_TRUE(window_->noticeText().contains(QStringLiteral("not saved")))
      << window_->noticeText().toStdString();
  EXPECT_FALSE(window_->startRecording(folder.filePath(QStringLiteral("missing/screen.gif"))));
  EXPECT_FALSE(window_->isRecording());
  EXPECT_TRUE(window_->noticeText().contains(QStringLiteral("did not start")))
      << window_->noticeText().toStdString();
  EXPECT_TRUE(window_->noticeText().contains(QStringLiteral("not saved")));
}

TEST(FaceplateArt, EveryKeyOfTheArtworkShowsWhenPressed) {
  ensureApplication();
  QString error;
  std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(1, 1, &error);
  ASSERT_TRUE(art) << error.toStdString();
  EXPECT_EQ(art->faceplate().size(), QSize(630, 478));
  for (int i = 0; i < kKeyButtonCount; ++i) {
    const KeyButton& button = keyButtons()[i];
    const QImage released = art->button(i, false);
    EXPECT_EQ(released.size(), QSize(button.bounds.width, button.bounds.height)) << button.name;
    // Each key's image is drawn over the housing: it differs from the faceplate under it.
    const QImage under = art->faceplate().copy(button.bounds.x, button.bounds.y, button.bounds.width,
                                               button.bounds.height);
    EXPECT_NE(released, under) << button.name << ": no released image";
    if (i == kProductButton) {
      EXPECT_EQ(art->button(i, true), released);
    } else {
      EXPECT_NE(art->button(i, true), released) << button.name << ": pressed looks released";
    }
    EXPECT_TRUE(art->shape().contains(QPoint(button.bounds.x + 2, button.bounds.y + 2)));
  }
  const QRegion& shape = art->shape();
  EXPECT_TRUE(shape.contains(QPoint(80, 76)));
  EXPECT_TRUE(shape.contains(QPoint(399, 395)));
  EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "rounded corners are outside the window";
  EXPECT_FALSE(shape.contains(QPoint(629, 477)));
  // Crisp at a larger scale: drawn anew, not enlarged.
  std::optional<FaceplateArt> big = FaceplateArt::fromArtwork(3, 1, &error);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->faceplate().size(), QSize(1890, 1434));
  EXPECT_EQ(big->shape().boundingRect().width() / 3, shape.boundingRect().width());
}

struct RatioCase {
  int scale;
  qreal ratio;
};

class ArtworkAtRatio : public testing::TestWithParam<RatioCase> {};

// Drawn for a pixel ratio the artwork has the pixels of the scale times the ratio, the very
// pixels of the artwork drawn at that larger scale, while its window size and shape stay those
// of its scale.
TEST_P(ArtworkAtRatio, HasThePixelsOfTheRatioAndTheShapeOfTheScale) {
  ensureApplication();
  const RatioCase c = GetParam();
  const int pixelScale = qRound(c.scale * c.ratio);
  QString error;
  std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(c.scale, c.ratio, &error);
  std::optional<FaceplateArt> plain = FaceplateArt::fromArtwork(c.scale, 1, &error);
  std::optional<FaceplateArt> large = FaceplateArt::fromArtwork(pixelScale, 1, &error);
  ASSERT_TRUE(art && plain && large) << error.toStdString();

  EXPECT_EQ(art->size(), QSize(630 * c.scale, 478 * c.scale));
  EXPECT_EQ(art->faceplate().size(), QSize(630 * pixelScale, 478 * pixelScale));
  EXPECT_EQ(art->faceplate().devicePixelRatio(), c.ratio);
  EXPECT_EQ(art->faceplate().deviceIndependentSize(), QSizeF(art->size()));
  QImage pixels = art->faceplate();
  pixels.setDevicePixelRatio(1);
  EXPECT_EQ(pixels, large->faceplate());
  for (int i = 0; i < kKeyButtonCount; ++i) {
    for (bool pressed : {false, true}) {
      QImage button = art->button(i, pressed);
      EXPECT_EQ(button.devicePixelRatio(), c.ratio) << keyButtons()[i].name;
      button.setDevicePixelRatio(1);
      EXPECT_EQ(button, large->button(i, pressed))
          << keyButtons()[i].name << " pressed " << pressed;
    }
  }
  EXPECT_TRUE(art->shape().xored(plain->shape()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, ArtworkAtRatio,
                         testing::Values(RatioCase{1, 2}, RatioCase{2, 2}, RatioCase{2, 1.5}));

// Sets the top-left LCD pixel to level 0 and the rest to level 15, with the backlight on.
void showCornerFrame(lcd::LcdImage& lcd) {
  lcd.setBacklight(1);
  lcd.present(frame(15, 0).data());
}

// Checks that the LCD fills its opening in `shot` (pixel ratio `ratio`, window at `scale`) with
// each LCD pixel a square of scale x ratio pixels, as showCornerFrame left it.
void expectCornerFrame(const QImage& shot, int scale, int ratio) {
  const std::array<std::uint32_t, 16> palette = lcd::LcdImage::buildPalette(10, 10, true);
  const int block = scale * ratio;
  const QPoint origin(80 * block, 76 * block);
  for (int y = 0; y < block; ++y) {
    for (int x = 0; x < block; ++x) {
      EXPECT_EQ(shot.pixel(origin + QPoint(x, y)) & 0xFFFFFF, palette[0] & 0xFFFFFF)
          << x << "," << y;
    }
    EXPECT_EQ(shot.pixel(origin + QPoint(block, y)) & 0xFFFFFF, palette[15] & 0xFFFFFF) << y;
  }
  EXPECT_EQ(shot.pixel(origin + QPoint(0, block)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
  EXPECT_EQ(shot.pixel(origin + QPoint(320 * block - 1, 320 * block - 1)) & 0xFFFFFF,
            palette[15] & 0xFFFFFF);
  // Just outside the opening is the bezel, not the LCD.
  EXPECT_NE(shot.pixel(origin + QPoint(-1, 100)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
  EXPECT_NE(shot.pixel(origin + QPoint(320 * block, 100)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
  EXPECT_NE(shot.pixel(origin + QPoint(100, 320 * block)) & 0xFFFFFF, palette[15] & 0xFFFFFF);
}

// A window at scale 2 with the artwork drawn for pixel ratio 2, on the screen of ratio 2.
class DenseScreenWindow : public testing::Test {
 protected:
  static constexpr int kScale = 2;
  static constexpr int kRatio = 2;

  void SetUp() override {
    ensureApplication();
    ASSERT_NE(denseScreen(), nullptr);
    QString error;
    std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(kScale, kRatio, &error);
    ASSERT_TRUE(art) << error.toStdString();
    art_ = art;
    window_ = std::make_unique<FaceplateWindow>(std::move(*art), lcd_, link_, signals_);
    window_->setScreen(denseScreen());
    window_->move(denseScreen()->geometry().topLeft());
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // The window's pixels, at the screen's ratio.
  QImage grab(const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1))) {
    const QPixmap shot = window_->grab(area);
    EXPECT_EQ(shot.devicePixelRatio(), kRatio);
    return shot.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // `image`'s pixels in `shot` with its top-left pixel at `at`.
  static bool contains(const QImage& shot, QPoint at, const QImage& image) {
    QImage part = shot.copy(QRect(at, image.size()));
    part.setDevicePixelRatio(image.devicePixelRatio());
    return part == image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }

  std::optional<FaceplateArt> art_;  // what the window was given
  lcd::LcdImage lcd_;
  RecordingLink link_;
  DeviceSignals signals_;
  std::unique_ptr<FaceplateWindow> window_;
};

TEST_F(DenseScreenWindow, ShowsTheArtPixelForPixelInTheWindowsLogicalGeometry) {
  EXPECT_EQ(window_->size(), QSize(1260, 956));
  EXPECT_TRUE(window_->mask().xored(art_->shape()).isEmpty());
  EXPECT_LT(art_->shape().boundingRect().right(), 1260);
  EXPECT_EQ(window_->lcdArea(), QRect(160, 152, 640, 640));

  showCornerFrame(lcd_);
  settle();
  const QImage shot = grab();
  ASSERT_EQ(shot.size(), QSize(2520, 1912));
  expectCornerFrame(shot, kScale, kRatio);
  // The faceplate (here the bezel above the LCD with the end of its label) and every released
  // key exactly as drawn: not enlarged, not moved.
  const QRect bezel(300, 100, 500, 150);
  EXPECT_TRUE(contains(shot, bezel.topLeft(), art_->faceplate().copy(bezel)));
  for (int i = 0; i < kKeyButtonCount; ++i) {
    const Rect& b = keyButtons()[i].bounds;
    EXPECT_TRUE(contains(shot, QPoint(b.x, b.y) * kScale * kRatio, art_->button(i, false)))
        << keyButtons()[i].name;
  }
}

TEST_F(DenseScreenWindow, RepaintsPartOfTheWindowWithTheSamePixels) {
  showCornerFrame(lcd_);
  settle();
  const QImage whole = grab();
  // Areas of the window in window pixels: across the LCD's edge, over keys and the housing, a
  // row across the window, around the power key's corner.
  const QRect areas[] = {QRect(150, 140, 30, 30), QRect(900, 650, 200, 120), QRect(0, 500, 1260, 1),
                         QRect(1000, 820, 150, 70)};
  for (const QRect& area : areas) {
    SCOPED_TRACE(testing::Message()
                 << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
    const QImage part = grab(area);
    ASSERT_EQ(part.size(), area.size() * kRatio);
    // Outside the shape nothing is painted, so only the inside is compared.
    int compared = 0;
    for (int y = 0; y < part.height(); ++y) {
      for (int x = 0; x < part.width(); ++x) {
        const QPoint at = area.topLeft() * kRatio + QPoint(x, y);
        if (!window_->mask().contains(QPoint(at.x() / kRatio, at.y() / kRatio))) continue;
        ASSERT_EQ(part.pixel(x, y), whole.pixel(at)) << at.x() << "," << at.y();
        ++compared;
      }
    }
    EXPECT_GT(compared, part.width() * part.height() / 2);
  }
}

TEST_F(DenseScreenWindow, KeysAreHitAndShownWhereTheyAre) {
  const int enter = 6;
  const Rect& b = keyButtons()[enter].bounds;
  const QPointF centre = QPointF(b.x + b.width / 2, b.y + b.height / 2) * kScale;
  QMouseEvent press(QEvent::MouseButtonPress, centre, window_->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.get(), &press);
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"+6"}));
  const QImage shot = grab();
  EXPECT_TRUE(contains(shot, QPoint(b.x, b.y) * kScale * kRatio, art_->button(enter, true)));
  EXPECT_FALSE(contains(shot, QPoint(b.x, b.y) * kScale * kRatio, art_->button(enter, false)));
}

class SkinFile : public testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    ASSERT_TRUE(folder_.isValid());
  }
  // The path of `name` in the folder, as the file system's bytes.
  std::string pathOf(const std::string& name) const {
    return QFile::encodeName(folder_.path()).toStdString() + "/" + name;
  }
  // Written through a buffer, so that the name may hold bytes that are not text.
  std::string save(const QImage& image, const std::string& name) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    const std::string path = pathOf(name);
    std::ofstream(path, std::ios::binary).write(png.constData(), png.size());
    return path;
  }
  QTemporaryDir folder_;
};

// A small synthetic skin: magenta everywhere, a gray body, and beside it pixels on either side
// of the key colour's tolerance.
TEST_F(SkinFile, ShapeFollowsTheKeyColourRuleAtEveryScale) {
  QImage skin(630, 478, QImage::Format_RGB32);
  skin.fill(QColor(0xFF, 0x00, 0xFF));
  for (int y = 10; y < 20; ++y) {
    for (int x = 100; x < 140; ++x) skin.setPixel(x, y, qRgb(60, 60, 60));
  }
  skin.setPixel(200, 50, qRgb(0xFF, 0x10, 0xFF));  // within the tolerance: background
  skin.setPixel(201, 50, qRgb(0xFF, 0x11, 0xFF));  // beyond it: faceplate
  skin.setPixel(202, 50, qRgb(0xFE, 0x00, 0xFF));  // red below the key: faceplate
  // Any bytes may name the file, text or not.
  const std::string path = save(skin, "sk\xffin.png");

  for (int scale : {1, 2}) {
    QString error;
    std::optional<FaceplateArt> art = FaceplateArt::fromSkin(path, scale, &error);
    ASSERT_TRUE(art) << error.toStdString();
    QRegion expected(100 * scale, 10 * scale, 40 * scale, 10 * scale);
    expected += QRegion(201 * scale, 50 * scale, 2 * scale, scale);
    EXPECT_TRUE(art->shape().xored(expected).isEmpty()) << "scale " << scale;
    EXPECT_EQ(art->faceplate().pixel(0, 0), 0u) << "the key colour is never painted";
    // Keys of a skin are its own pixels, shown darker when pressed.
    EXPECT_NE(art->button(6, true), art->button(6, false));
  }
}

// A skin is a picture of ratio 1: on the screen of ratio 2 each of its pixels becomes a square
// of 2 x scale pixels, and the LCD still fills its opening exactly.
TEST_F(SkinFile, IsEnlargedOnADenseScreenWithTheLcdInItsOpening) {
  ASSERT_NE(denseScreen(), nullptr);
  QImage skin(630, 478, QImage::Format_RGB32);
  skin.fill(QColor(70, 70, 70));
  skin.setPixel(20, 30, qRgb(200, 10, 10));
  skin.setPixel(0, 0, qRgb(0xFF, 0x00, 0xFF));
  const std::string path = save(skin, "skin.png");
  constexpr int kScale = 2;
  QString error;
  std::optional<FaceplateArt> art = FaceplateArt::fromSkin(path, kScale, &error);
  ASSERT_TRUE(art) << error.toStdString();
  EXPECT_EQ(art->pixelRatio(), 1);
  lcd::LcdImage lcd;
  RecordingLink link;
  DeviceSignals deviceSignals;
  FaceplateWindow window(std::move(*art), lcd, link, deviceSignals);
  window.setScreen(denseScreen());
  EXPECT_EQ(window.size(), QSize(1260, 956));
  EXPECT_FALSE(window.mask().contains(QPoint(1, 1)));
  EXPECT_TRUE(window.mask().contains(QPoint(2, 0)));
  showCornerFrame(lcd);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QPixmap grabbed = window.grab();
  EXPECT_EQ(grabbed.devicePixelRatio(), 2);
  const QImage shot = grabbed.toImage();
  ASSERT_EQ(shot.size(), QSize(2520, 1912));
  expectCornerFrame(shot, kScale, 2);
  // The red skin pixel (20, 30) covers 4 x 4 pixels, its neighbours are the gray body.
  const int block = 2 * kScale;
  for (int y = 0; y < block; ++y) {
    for (int x = 0; x < block; ++x) {
      EXPECT_EQ(shot.pixel(20 * block + x, 30 * block + y) & 0xFFFFFF, 0xC80A0Au) << x << "," << y;
    }
  }
  EXPECT_EQ(shot.pixel(20 * block - 1, 30 * block) & 0xFFFFFF, 0x464646u);
  EXPECT_EQ(shot.pixel(21 * block, 30 * block) & 0xFFFFFF, 0x464646u);
  EXPECT_EQ(shot.pixel(20 * block, 31 * block) & 0xFFFFFF, 0x464646u);
}

TEST_F(SkinFile, UnusableSkinsAreRefusedWithTheReason) {
  QImage small(100, 80, QImage::Format_RGB32);
  small.fill(Qt::gray);
  QImage magenta(630, 478, QImage::Format_RGB32);
  magenta.fill(QColor(0xFF, 0x00, 0xFF));
  QImage clear(630, 478, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  std::ofstream(pathOf("notes.png"), std::ios::binary) << "not a picture";
  ASSERT_EQ(mkfifo(pathOf("pipe.png").c_str(), 0600), 0);

  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {pathOf("missing.png"), "No such file"},
      {save(small, "small.png"), "100 x 80"},
      {pathOf("notes.png"), "cannot read the skin"},
      // Background all over would make a window with nothing to see or click.
      {save(magenta, "magenta.png"), "has no faceplate"},
      {save(clear, "clear.png"), "has no faceplate"},
      // Refused at once rather than waited on for a writer.
      {pathOf("pipe.png"), "not a regular file"},
      {QFile::encodeName(folder_.path()).toStdString(), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    QString error;
    EXPECT_FALSE(FaceplateArt::fromSkin(c.path, 1, &error));
    EXPECT_TRUE(error.contains(QString::fromStdString(c.path))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
  }
}

TEST(MissingDisplay, TellsHowToRunInstead) {
  const QByteArray saved[3] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("DISPLAY");
  qunsetenv("WAYLAND_DISPLAY");
  const std::string message = missingDisplayMessage();
  qputenv("DISPLAY", ":0");
  const std::string withDisplay = missingDisplayMessage();
  const char* names[3] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i].isNull()) qunsetenv(names[i]); else qputenv(names[i], saved[i]);
  }
  EXPECT_NE(message.find("xvfb-run"), std::string::npos);
  EXPECT_NE(message.find("--headless"), std::string::npos);
  EXPECT_TRUE(withDisplay.empty());
}

}  // namespace
}  // namespace r50::desktop

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/desktop/DesktopRunner.h"
#include "host/desktop/FaceplateArt.h"
#include "host/desktop/FaceplateWindow.h"

namespace r50::desktop {
namespace {

// One application for the whole program, drawing off screen.
void ensureApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "host_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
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
    std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(kScale, &error);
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

TEST(FaceplateArt, EveryKeyOfTheArtworkShowsWhenPressed) {
  ensureApplication();
  QString error;
  std::optional<FaceplateArt> art = FaceplateArt::fromArtwork(1, &error);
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
  std::optional<FaceplateArt> big = FaceplateArt::fromArtwork(3, &error);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->faceplate().size(), QSize(1890, 1434));
  EXPECT_EQ(big->shape().boundingRect().width() / 3, shape.boundingRect().width());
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

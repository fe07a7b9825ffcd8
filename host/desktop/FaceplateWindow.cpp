#include "host/desktop/FaceplateWindow.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstring>

#include "host/desktop/HostKeyMap.h"
#include "host/desktop/KeyHelpDialog.h"

namespace r50::desktop {

namespace {

constexpr int kFrameBytes = platform::LcdPanel::kFrameBytes;
constexpr int kBytesPerRow = platform::LcdPanel::kBytesPerRow;

QRect toQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Spreads the 4-bit pixels (left pixel in the high nibble) into an 8-bit indexed image.
void unpack(const std::uint8_t* pixels, QImage& image) {
  for (int y = 0; y < platform::LcdPanel::kHeight; ++y) {
    const std::uint8_t* in = pixels + y * kBytesPerRow;
    uchar* out = image.scanLine(y);
    for (int x = 0; x < kBytesPerRow; ++x) {
      out[2 * x] = in[x] >> 4;
      out[2 * x + 1] = in[x] & 0x0F;
    }
  }
}

QList<QRgb> colourTable(const std::uint32_t* palette) {
  QList<QRgb> table(lcd::LcdImage::kLevels);
  for (int i = 0; i < lcd::LcdImage::kLevels; ++i) table[i] = palette[i] | 0xFF000000u;
  return table;
}

// Asks where to save a file; the name gets `extension` (".png", say) when it lacks it. Empty when
// the user cancels.
QString askSaveFile(QWidget* parent, const QString& title, const QString& suggested,
                    const QString& filter, const QString& extension) {
  const QString path = QFileDialog::getSaveFileName(parent, title, suggested, filter);
  if (path.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive)) return path;
  return path + extension;
}

}  // namespace

FaceplateWindow::FaceplateWindow(FaceplateArt art, lcd::LcdImage& lcd, DeviceLink& device,
                                 DeviceSignals& deviceSignals)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      art_(std::move(art)),
      lcd_(lcd),
      device_(device),
      signals_(deviceSignals),
      keys_(device),
      lcdFrame_(platform::LcdPanel::kWidth, platform::LcdPanel::kHeight, QImage::Format_Indexed8),
      lcdPixels_(new std::uint8_t[kFrameBytes]),
      copy_(new CopyBuffer) {
  setWindowTitle(QString::fromLatin1(kTitle));
  setFixedSize(art_.size());
  // Everything inside the shape is painted on every repaint: no background fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  if (!art_.shape().isEmpty()) setMask(art_.shape());

  makePixmaps();
  lcdFrame_.setColorCount(lcd::LcdImage::kLevels);

  // Every command has a shortcut, since the menu only opens on a right click. None of them
  // takes a key the faceplate uses (the letters A and Z, F1 to F3, the arrows, Enter, Esc, End
  // and the number pad's plus and minus).
  auto command = [this](const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
  };
  saveScreenshotAction_ =
      command(QStringLiteral("Save Screens&hot..."), QKeySequence(Qt::CTRL | Qt::Key_S));
  recordAction_ =
      command(QStringLiteral("Start &Recording..."), QKeySequence(Qt::CTRL | Qt::Key_R));
  exitAction_ = command(QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  screenCopyAction_ = command(QStringLiteral("&Screen Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
  scaleGroup_ = new QActionGroup(this);
  for (int scale = 1; scale <= FaceplateArt::kMaxScale; ++scale) {
    QAction* action = command(QStringLiteral("Scale &%1x").arg(scale),
                              QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + scale)));
    action->setCheckable(true);
    action->setChecked(scale == art_.scale());
    scaleGroup_->addAction(action);
    connect(action, &QAction::triggered, this, [this, scale] {
      // The check mark follows the scale the window gets, which may be lower.
      scaleAction(art_.scale())->setChecked(true);
      if (scale != art_.scale()) emit scaleRequested(scale);
    });
    scaleActions_[scale - 1] = action;
  }
  alwaysOnTopAction_ =
      command(QStringLiteral("Always on &Top"), QKeySequence(Qt::CTRL | Qt::Key_T));
  alwaysOnTopAction_->setCheckable(true);
  muteAction_ = command(QStringLiteral("&Mute"), QKeySequence(Qt::CTRL | Qt::Key_M));
  muteAction_->setCheckable(true);
  keysAction_ = command(QStringLiteral("&Keys"), QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(exitAction_, &QAction::triggered, this, [this] { device_.requestShutdown(); });
  connect(screenCopyAction_, &QAction::triggered, this, &FaceplateWindow::screenCopy);
  connect(keysAction_, &QAction::triggered, this, &FaceplateWindow::showKeyHelp);
  connect(saveScreenshotAction_, &QAction::triggered, this, &FaceplateWindow::chooseScreenshotFile);
  connect(recordAction_, &QAction::triggered, this, &FaceplateWindow::toggleRecording);
  connect(alwaysOnTopAction_, &QAction::toggled, this, &FaceplateWindow::setAlwaysOnTop);
  connect(muteAction_, &QAction::toggled, this, &FaceplateWindow::muteChanged);
  recordAction_->setEnabled(false);  // until there is a clock to time the frames

  notice_ = new QLabel(this);
  notice_->setWordWrap(true);
  notice_->setStyleSheet(QStringLiteral(
      "QLabel { background: rgba(20, 20, 20, 225); color: white; border: 1px solid #c0c0c0;"
      " padding: 6px; }"));
  notice_->hide();
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  connect(noticeTimer_, &QTimer::timeout, this, [this] {
    notice_->hide();
    notice_->clear();
  });
  // Screen Copy waits this long for the device to present a frame, then takes the screen as it is.
  copyTimeout_ = new QTimer(this);
  copyTimeout_->setSingleShot(true);
  connect(copyTimeout_, &QTimer::timeout, this, [this] {
    if (lcd_.cancelCopy()) copyCurrentImage();
  });

  if (signals_.fd() >= 0) {
    notifier_ = new QSocketNotifier(signals_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FaceplateWindow::handleDeviceSignals);
  } else {
    // Without an eventfd the window looks for the device's posts now and then instead.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &FaceplateWindow::handleDeviceSignals);
    poll->start(40);
  }
  // Both run on the graphics' task when it presents a frame: they only post to the window.
  lcd_.setRepaintListener([this] { signals_.post(DeviceSignals::Repaint); });
  lcd_.setCopyHandler([this](const std::uint8_t* pixels, const std::uint32_t* palette) {
    if (copyBusy_.exchange(true, std::memory_order_acquire)) return;  // one copy at a time
    std::memcpy(copy_->pixels, pixels, kFrameBytes);
    std::memcpy(copy_->palette, palette, sizeof copy_->palette);
    signals_.post(DeviceSignals::CopyReady);
  });
}

FaceplateWindow::~FaceplateWindow() {
  stopRecording();
  lcd_.setRepaintListener({});
  lcd_.setCopyHandler({});
}

void FaceplateWindow::makePixmaps() {
  // The pixmaps keep the images' pixel ratio: each is drawn over its own window area.
  faceplate_ = QPixmap::fromImage(art_.faceplate());
  for (int i = 0; i < kKeyButtonCount; ++i) {
    buttons_[i][0] = QPixmap::fromImage(art_.button(i, false));
    buttons_[i][1] = QPixmap::fromImage(art_.button(i, true));
  }
}

void FaceplateWindow::setArt(FaceplateArt art) {
  repaintButtons(keys_.releaseAll());
  art_ = std::move(art);
  makePixmaps();
  setFixedSize(art_.size());
  if (art_.shape().isEmpty()) {
    clearMask();
  } else {
    setMask(art_.shape());
  }
  scaleAction(art_.scale())->setChecked(true);
  placeNotice();
  update();
}

QList<QAction*> FaceplateWindow::commands() const {
  QList<QAction*> list{saveScreenshotAction_, recordAction_, exitAction_, screenCopyAction_};
  for (QAction* action : scaleActions_) list.append(action);
  list << alwaysOnTopAction_ << muteAction_ << keysAction_;
  return list;
}

void FaceplateWindow::setClock(const platform::Clock* clock) {
  clock_ = clock;
  recordAction_->setEnabled(clock_ != nullptr);
}

void FaceplateWindow::setSettingsFiles(const QString& flashFile, const QString& positionFile) {
  flashFile_ = flashFile;
  positionFile_ = positionFile;
}

void FaceplateWindow::showNotice(const QString& text) {
  // The messages are the program's lines without its name: here they start a sentence.
  QString line = text;
  if (!line.isEmpty()) line[0] = line[0].toUpper();
  const QString shown = !notice_->isHidden() && !notice_->text().isEmpty()
                            ? notice_->text() + QStringLiteral("\n") + line
                            : line;
  notice_->setText(shown);
  placeNotice();
  notice_->show();
  notice_->raise();
  noticeTimer_->start(10000);
}

QString FaceplateWindow::noticeText() const {
  return !notice_->isHidden() ? notice_->text() : QString();
}

void FaceplateWindow::placeNotice() {
  // Across the bottom of the screen opening, where the faceplate is sure to be opaque.
  const QRect screen = lcdArea();
  const int margin = 4 * art_.scale();
  QFont font = notice_->font();
  font.setPixelSize(11 * art_.scale());
  notice_->setFont(font);
  notice_->setFixedWidth(screen.width() - 2 * margin);
  notice_->adjustSize();
  notice_->move(screen.left() + margin, screen.bottom() - margin - notice_->height());
}

QRect FaceplateWindow::lcdArea() const { return toQRect(kLcdRect.scaled(art_.scale())); }

Point FaceplateWindow::faceplatePoint(QPointF windowPoint) const {
  return {static_cast<int>(std::floor(windowPoint.x() / art_.scale())),
          static_cast<int>(std::floor(windowPoint.y() / art_.scale()))};
}

void FaceplateWindow::handleDeviceSignals() {
  const std::uint32_t bits = signals_.take();
  if (bits & DeviceSignals::Repaint) update(lcdArea());
  if (bits & DeviceSignals::CopyReady) putCopyOnClipboard();
  if (bits & DeviceSignals::Exit) {
    poweredOff_ = true;
    emit deviceExited();
  }
}

void FaceplateWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  // The source is in the pixmap's own pixels, the pixel ratio times the window's.
  const qreal ratio = art_.pixelRatio();
  painter.drawPixmap(
      QRectF(dirty), faceplate_,
      QRectF(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio));
  for (int i = 0; i < kKeyButtonCount; ++i) {
    const QRect area = toQRect(keyButtons()[i].bounds.scaled(art_.scale()));
    if (!area.intersects(dirty)) continue;
    // Where the button's image was cut from the faceplate image, in window pixels.
    const QPointF at = QPointF(art_.imagePixels(keyButtons()[i].bounds).topLeft()) / ratio;
    painter.drawPixmap(at, buttons_[i][keys_.shownPressed(i)]);
  }
  const QRect screen = lcdArea();
  if (screen.intersects(dirty)) {
    std::uint32_t palette[lcd::LcdImage::kLevels];
    lcd_.snapshot(lcdPixels_.get(), palette);
    unpack(lcdPixels_.get(), lcdFrame_);
    lcdFrame_.setColorTable(colourTable(palette));
    // Nearest neighbour: every LCD pixel becomes a square of scale x scale window pixels (times
    // the screen's pixel ratio on the screen).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(screen, lcdFrame_);
  }
}

void FaceplateWindow::repaintButtons(KeyPad::Changed changed) {
  for (int i = 0; i < kKeyButtonCount; ++i) {
    if (changed & (1u << i)) update(toQRect(keyButtons()[i].bounds.scaled(art_.scale())));
  }
}

void FaceplateWindow::keyPressEvent(QKeyEvent* event) {
  const HostKey key = hostKeyOf(*event);
  if (key == HostKey::None) return QWidget::keyPressEvent(event);
  repaintButtons(keys_.hostKeyDown(key, event->isAutoRepeat()));
}

void FaceplateWindow::keyReleaseEvent(QKeyEvent* event) {
  const HostKey key = hostKeyOf(*event);
  if (key == HostKey::None) return QWidget::keyReleaseEvent(event);
  repaintButtons(keys_.hostKeyUp(key, event->isAutoRepeat()));
}

void FaceplateWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A click on the notice puts it away.
  if (!notice_->isHidden() && notice_->geometry().contains(event->position().toPoint())) {
    noticeTimer_->stop();
    notice_->hide();
    notice_->clear();
    return;
  }
  const int button = keyButtonAt(faceplatePoint(event->position()));
  if (button >= 0) {
    repaintButtons(keys_.mousePress(button));
    return;
  }
  // Anywhere else the faceplate drags the window: by the window manager where there is one,
  // else by following the pointer.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void FaceplateWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPosition().toPoint() - dragOffset_);
    return;
  }
  if (event->buttons() & Qt::LeftButton) {
    repaintButtons(keys_.mouseMove(faceplatePoint(event->position())));
  }
}

void FaceplateWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  repaintButtons(keys_.mouseRelease());
}

void FaceplateWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(saveScreenshotAction_);
  menu.addAction(recordAction_);
  menu.addSeparator();
  menu.addAction(exitAction_);
  menu.addSeparator();
  menu.addAction(screenCopyAction_);
  menu.addSeparator();
  QMenu* scales = menu.addMenu(QStringLiteral("S&cale"));
  for (QAction* action : scaleActions_) scales->addAction(action);
  menu.addAction(alwaysOnTopAction_);
  menu.addAction(muteAction_);
  menu.addSeparator();
  menu.addAction(keysAction_);
  menu.exec(event->globalPos());
}

void FaceplateWindow::focusOutEvent(QFocusEvent* event) {
  // Key releases after this go elsewhere: let go of every key now.
  repaintButtons(keys_.releaseAll());
  dragging_ = false;
  QWidget::focusOutEvent(event);
}

void FaceplateWindow::closeEvent(QCloseEvent* event) {
  if (poweredOff_) return event->accept();
  // The device powers itself off and then ends the program; until then the window stays.
  event->ignore();
  device_.requestShutdown();
}

void FaceplateWindow::screenCopy() {
  lcd_.requestCopy();
  device_.requestRefresh();
  // A device that presents nothing (busy, or powering off) still gets its screen copied.
  copyTimeout_->start(200);
}

void FaceplateWindow::copyCurrentImage() {
  QImage image(platform::LcdPanel::kWidth, platform::LcdPanel::kHeight, QImage::Format_Indexed8);
  image.setColorCount(lcd::LcdImage::kLevels);
  std::uint32_t palette[lcd::LcdImage::kLevels];
  lcd_.snapshot(lcdPixels_.get(), palette);
  unpack(lcdPixels_.get(), image);
  image.setColorTable(colourTable(palette));
  QGuiApplication::clipboard()->setImage(image.convertToFormat(QImage::Format_RGB32));
}

void FaceplateWindow::putCopyOnClipboard() {
  QImage image(platform::LcdPanel::kWidth, platform::LcdPanel::kHeight, QImage::Format_Indexed8);
  image.setColorCount(lcd::LcdImage::kLevels);
  unpack(copy_->pixels, image);
  image.setColorTable(colourTable(copy_->palette));
  copyBusy_.store(false, std::memory_order_release);
  copyTimeout_->stop();
  QGuiApplication::clipboard()->setImage(image.convertToFormat(QImage::Format_RGB32));
}

void FaceplateWindow::showKeyHelp() {
  KeyHelpDialog dialog(this, commands(), flashFile_, positionFile_);
  dialog.exec();
}

QString FaceplateWindow::keyHelpText() {
  return KeyHelpDialog(this, commands(), flashFile_, positionFile_).text();
}

void FaceplateWindow::chooseScreenshotFile() {
  const QString path = askSaveFile(this, QStringLiteral("Save Screenshot"), QStringLiteral("r50-screen.png"),
                                   QStringLiteral("PNG pictures (*.png)"), QStringLiteral(".png"));
  if (!path.isEmpty()) saveScreenshot(path);
}

bool FaceplateWindow::saveScreenshot(const QString& path) {
  std::string error;
  if (lcd_.writePng(QFile::encodeName(path).toStdString(), &error)) return true;
  showNotice(QStringLiteral("The screenshot was not saved: %1").arg(QString::fromStdString(error)));
  return false;
}

void FaceplateWindow::toggleRecording() {
  if (isRecording()) return stopRecording();
  const QString path = askSaveFile(this, QStringLiteral("Start Recording"), QStringLiteral("r50-screen.gif"),
                                   QStringLiteral("GIF animations (*.gif)"), QStringLiteral(".gif"));
  if (!path.isEmpty()) startRecording(path);
}

bool FaceplateWindow::startRecording(const QString& path) {
  if (isRecording() || clock_ == nullptr) return false;
  std::string error;
  recorder_ = lcd::GifRecorder::start(lcd_, *clock_, QFile::encodeName(path).toStdString(), &error);
  if (!recorder_) {
    showNotice(
        QStringLiteral("The recording did not start: %1").arg(QString::fromStdString(error)));
    return false;
  }
  recordAction_->setText(QStringLiteral("Stop &Recording"));
  return true;
}

void FaceplateWindow::stopRecording() {
  if (!recorder_) return;
  std::string error;
  if (!recorder_->stop(&error)) {
    showNotice(
        QStringLiteral("The recording is incomplete: %1").arg(QString::fromStdString(error)));
  }
  recorder_.reset();
  recordAction_->setText(QStringLiteral("Start &Recording..."));
}

void FaceplateWindow::setAlwaysOnTop(bool on) {
  if (on == windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  const bool shown = isVisible();
  const QPoint at = pos();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing the flags hides the window; it comes back where it was.
  move(at);
  if (shown) {
    show();
    activateWindow();
  }
}

}  // namespace r50::desktop

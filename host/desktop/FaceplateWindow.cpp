#include "host/desktop/FaceplateWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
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

  // The pixmaps keep the images' pixel ratio: each is drawn over its own window area.
  faceplate_ = QPixmap::fromImage(art_.faceplate());
  for (int i = 0; i < kKeyButtonCount; ++i) {
    buttons_[i][0] = QPixmap::fromImage(art_.button(i, false));
    buttons_[i][1] = QPixmap::fromImage(art_.button(i, true));
  }
  lcdFrame_.setColorCount(lcd::LcdImage::kLevels);

  exitAction_ = new QAction(QStringLiteral("E&xit"), this);
  screenCopyAction_ = new QAction(QStringLiteral("&Screen Copy"), this);
  screenCopyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  keysAction_ = new QAction(QStringLiteral("&Keys"), this);
  for (QAction* action : {exitAction_, screenCopyAction_, keysAction_}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  connect(exitAction_, &QAction::triggered, this, [this] { device_.requestShutdown(); });
  connect(screenCopyAction_, &QAction::triggered, this, &FaceplateWindow::screenCopy);
  connect(keysAction_, &QAction::triggered, this, &FaceplateWindow::showKeyHelp);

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
  lcd_.setRepaintListener({});
  lcd_.setCopyHandler({});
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
  menu.addAction(exitAction_);
  menu.addSeparator();
  menu.addAction(screenCopyAction_);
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
}

void FaceplateWindow::putCopyOnClipboard() {
  QImage image(platform::LcdPanel::kWidth, platform::LcdPanel::kHeight, QImage::Format_Indexed8);
  image.setColorCount(lcd::LcdImage::kLevels);
  unpack(copy_->pixels, image);
  image.setColorTable(colourTable(copy_->palette));
  copyBusy_.store(false, std::memory_order_release);
  QGuiApplication::clipboard()->setImage(image.convertToFormat(QImage::Format_RGB32));
}

void FaceplateWindow::showKeyHelp() {
  KeyHelpDialog dialog(this);
  dialog.exec();
}

}  // namespace r50::desktop

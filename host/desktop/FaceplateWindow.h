#pragma once

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "host/desktop/DeviceLink.h"
#include "host/desktop/DeviceSignals.h"
#include "host/desktop/FaceplateArt.h"
#include "host/desktop/KeyPad.h"
#include "host/lcd/LcdImage.h"

class QSocketNotifier;

namespace r50::desktop {

// The R-50 on the desktop: a borderless window shaped to the faceplate, the LCD painted into the
// screen opening pixel for pixel (times the scale), the keys shown pressed or released. Mouse
// and keyboard become device key presses; the window is dragged by any part of the faceplate
// that is not a key. A right click opens the menu of Exit, Screen Copy (Ctrl+C) and Keys.
class FaceplateWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "R-50 Emulator (Hold down power key to exit)";

  FaceplateWindow(FaceplateArt art, lcd::LcdImage& lcd, DeviceLink& device,
                  DeviceSignals& deviceSignals);
  ~FaceplateWindow() override;

  QAction* exitAction() const { return exitAction_; }
  QAction* screenCopyAction() const { return screenCopyAction_; }
  QAction* keysAction() const { return keysAction_; }
  bool shownPressed(int button) const { return keys_.shownPressed(button); }
  // The LCD's screen opening in window pixels.
  QRect lcdArea() const;

 signals:
  // The device has powered off: the program should end.
  void deviceExited();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void handleDeviceSignals();
  void repaintButtons(KeyPad::Changed changed);
  void screenCopy();
  void showKeyHelp();
  void putCopyOnClipboard();
  Point faceplatePoint(QPointF windowPoint) const;

  FaceplateArt art_;
  lcd::LcdImage& lcd_;
  DeviceLink& device_;
  DeviceSignals& signals_;
  KeyPad keys_;
  QPixmap faceplate_;
  std::array<std::array<QPixmap, 2>, kKeyButtonCount> buttons_;
  QImage lcdFrame_;
  std::unique_ptr<std::uint8_t[]> lcdPixels_;
  QSocketNotifier* notifier_ = nullptr;
  QAction* exitAction_;
  QAction* screenCopyAction_;
  QAction* keysAction_;
  bool dragging_ = false;
  bool poweredOff_ = false;
  QPoint dragOffset_;

  // The screen copy, written by the graphics when it presents the next frame and taken by the
  // window's thread; `copyBusy_` keeps the two apart.
  struct CopyBuffer {
    std::uint8_t pixels[platform::LcdPanel::kFrameBytes];
    std::uint32_t palette[lcd::LcdImage::kLevels];
  };
  std::unique_ptr<CopyBuffer> copy_;
  std::atomic<bool> copyBusy_{false};
};

}  // namespace r50::desktop

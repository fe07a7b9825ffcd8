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
#include "host/lcd/GifRecorder.h"
#include "host/lcd/LcdImage.h"
#include "platform/Clock.h"

class QActionGroup;
class QLabel;
class QSocketNotifier;
class QTimer;

namespace r50::desktop {

// The R-50 on the desktop: a borderless window shaped to the faceplate, the LCD painted into the
// screen opening pixel for pixel (times the scale), the keys shown pressed or released. Mouse
// and keyboard become device key presses; the window is dragged by any part of the faceplate
// that is not a key. A right click opens the window's menu; every command in it also has a
// keyboard shortcut: Save Screenshot, Start/Stop Recording, Exit, Screen Copy, Scale 1x..4x,
// Always on Top, Mute and Keys. What the user must know (a setting that is not kept, no sound)
// is shown in a notice over the screen.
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
  QAction* saveScreenshotAction() const { return saveScreenshotAction_; }
  QAction* recordAction() const { return recordAction_; }
  QAction* scaleAction(int scale) const { return scaleActions_[scale - 1]; }
  QAction* alwaysOnTopAction() const { return alwaysOnTopAction_; }
  QAction* muteAction() const { return muteAction_; }
  // Every command of the menu, in the menu's order.
  QList<QAction*> commands() const;

  // The device clock, which times recordings; without one, recording is not offered.
  void setClock(const platform::Clock* clock);
  // Where the settings are kept, for the key help.
  void setSettingsFiles(const QString& flashFile, const QString& positionFile);
  // The faceplate at another scale: the window takes its size, shape and pictures.
  void setArt(FaceplateArt art);
  int scale() const { return art_.scale(); }

  // Writes the LCD as a PNG; a failure is shown in a notice. The menu asks for the file first.
  bool saveScreenshot(const QString& path);
  // Starts recording the screen into a GIF; a failure is shown in a notice.
  bool startRecording(const QString& path);
  // Ends a recording and closes its file; nothing when none runs.
  void stopRecording();
  bool isRecording() const { return recorder_ != nullptr; }

  // Shows a message over the screen until clicked or for some seconds; messages shown while
  // one is up are added below it.
  void showNotice(const QString& text);
  // What the notice says now; empty when none is shown.
  QString noticeText() const;
  // The text of the key help, as the Keys command shows it.
  QString keyHelpText();
  bool shownPressed(int button) const { return keys_.shownPressed(button); }
  // The LCD's screen opening in window pixels.
  QRect lcdArea() const;

 signals:
  // The device has powered off: the program should end.
  void deviceExited();
  // The user picked a scale from the menu; the runner decides what fits and calls setArt.
  void scaleRequested(int scale);
  // The user switched the sound off or on.
  void muteChanged(bool muted);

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
  void copyCurrentImage();
  void toggleRecording();
  void chooseScreenshotFile();
  void setAlwaysOnTop(bool on);
  void placeNotice();
  void makePixmaps();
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
  QAction* saveScreenshotAction_;
  QAction* recordAction_;
  std::array<QAction*, FaceplateArt::kMaxScale> scaleActions_{};
  QActionGroup* scaleGroup_;
  QAction* alwaysOnTopAction_;
  QAction* muteAction_;
  QLabel* notice_;
  QTimer* noticeTimer_;
  QTimer* copyTimeout_;
  const platform::Clock* clock_ = nullptr;
  std::unique_ptr<lcd::GifRecorder> recorder_;
  QString flashFile_;
  QString positionFile_;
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

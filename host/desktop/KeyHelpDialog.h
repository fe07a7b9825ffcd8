#pragma once

#include <QAction>
#include <QDialog>
#include <QList>
#include <QString>

namespace r50::desktop {

// "Key Help": which host key acts as which faceplate key, the shortcuts of the window's
// commands, and where the settings are kept. OK or Esc closes it.
class KeyHelpDialog final : public QDialog {
  Q_OBJECT

 public:
  // `commands` are the window's menu commands, shown with their shortcuts; the two files are
  // the flash file (the unit's settings) and the window's position file.
  KeyHelpDialog(QWidget* parent, const QList<QAction*>& commands, const QString& flashFile,
                const QString& positionFile);

  // The rows of the key table, faceplate key and host keys, in the order shown.
  static const char* const kRows[8][2];
  static constexpr const char* kArrowLine = "The arrow keys control the arrow rocker key.";

  // Everything the dialog says, one line per row, for a test to read.
  const QString& text() const { return text_; }

 private:
  QString text_;
};

}  // namespace r50::desktop

#pragma once

#include <QDialog>

namespace r50::desktop {

// "Key Help": which host key acts as which faceplate key. OK or Esc closes it.
class KeyHelpDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit KeyHelpDialog(QWidget* parent);

  // The rows of the table, faceplate key and host key, in the order shown.
  static const char* const kRows[8][2];
  static constexpr const char* kArrowLine = "The arrow keys control the arrow rocker key.";
};

}  // namespace r50::desktop

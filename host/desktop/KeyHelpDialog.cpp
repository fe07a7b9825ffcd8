#include "host/desktop/KeyHelpDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace r50::desktop {

const char* const KeyHelpDialog::kRows[8][2] = {
    {"ENT", "Enter"},
    {"EXIT", "Esc"},
    {"PAGES", "F1"},
    {"MENU", "F2"},
    {"WPT", "F3"},
    {"ZOUT", "- (Number pad minus)"},
    {"ZIN", "+ (Number pad plus)"},
    {"PWR", "End"},
};

KeyHelpDialog::KeyHelpDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Key Help"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(24);
  int row = 0;
  for (const auto& entry : kRows) {
    auto* key = new QLabel(QString::fromLatin1(entry[0]));
    QFont bold = key->font();
    bold.setBold(true);
    key->setFont(bold);
    grid->addWidget(key, row, 0);
    grid->addWidget(new QLabel(QString::fromLatin1(entry[1])), row, 1);
    ++row;
  }
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addWidget(new QLabel(QString::fromLatin1(kArrowLine)));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

}  // namespace r50::desktop

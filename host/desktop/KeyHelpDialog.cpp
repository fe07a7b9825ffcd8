/*
 * Builds the Key Help dialog: a grid of faceplate keys and their host keys, the arrow line, one
 * row per window command with its shortcut, then where settings are kept. Each row is also
 * appended to text_ as a tab-separated line, so the dialog's wording exists as plain text.
 */
#include "host/desktop/KeyHelpDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace r50::desktop {

// Each row pairs a faceplate key's short name with the host keys that press it; these rows must be
// kept in step with hostKeyOf and the button table by hand.
const char* const KeyHelpDialog::kRows[8][2] = {
    {"ENT", "Enter"},
    {"EXIT", "Esc"},
    {"PAGES", "F1"},
    {"MENU", "F2"},
    {"WPT", "F3"},
    {"ZOUT", "- (Number pad minus) or A"},
    {"ZIN", "+ (Number pad plus) or Z"},
    {"PWR", "End"},
};

namespace {

QLabel* bold(const QString& text) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

KeyHelpDialog::KeyHelpDialog(QWidget* parent, const QList<QAction*>& commands,
                             const QString& flashFile, const QString& positionFile)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Key Help"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(24);
  int row = 0;
  // Puts one row in the grid, with a bold left cell when heading is set, adds it to text_ and
  // moves to the next grid row.
  auto addRow = [&](const QString& left, const QString& right, bool heading = false) {
    grid->addWidget(heading ? bold(left) : new QLabel(left), row, 0);
    grid->addWidget(new QLabel(right), row, 1);
    text_ += left + QStringLiteral("\t") + right + QStringLiteral("\n");
    ++row;
  };
  for (const auto& entry : kRows) {
    grid->addWidget(bold(QString::fromLatin1(entry[0])), row, 0);
    grid->addWidget(new QLabel(QString::fromLatin1(entry[1])), row, 1);
    text_ += QString::fromLatin1(entry[0]) + QStringLiteral("\t") + QString::fromLatin1(entry[1]) +
             QStringLiteral("\n");
    ++row;
  }
  auto* arrows = new QLabel(QString::fromLatin1(kArrowLine));
  grid->addWidget(arrows, row++, 0, 1, 2);
  text_ += QString::fromLatin1(kArrowLine) + QStringLiteral("\n");

  // An empty row 8 pixels high separates the key list from the window commands.
  grid->setRowMinimumHeight(row++, 8);
  grid->addWidget(bold(QStringLiteral("Window commands (right-click the faceplate)")), row++, 0, 1,
                  2);
  text_ += QStringLiteral("Window commands (right-click the faceplate)\n");
  for (QAction* command : commands) {
    QString name = command->text();
    // Drops the '&' that marks a menu mnemonic, so "E&xit" would show as "Exit".
    name.remove(QLatin1Char('&'));
    // A command without a shortcut gets an empty right cell.
    addRow(name, command->shortcut().toString(QKeySequence::NativeText));
  }
  layout->addLayout(grid);

  layout->addSpacing(8);
  // An empty flashFile is shown as "memory only".
  const QString files =
      QStringLiteral(
          "The unit's settings are kept in %1\nThe window's position and "
          "scale are kept in %2")
          .arg(flashFile.isEmpty() ? QStringLiteral("memory only") : flashFile, positionFile);
  auto* where = new QLabel(files);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(where);
  text_ += files + QStringLiteral("\n");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // Ok is the default button, so Return closes the dialog.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

}  // namespace r50::desktop

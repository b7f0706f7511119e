/*
 * Lets the user edit a list of patterns as plain text: the constructor joins them with line
 * breaks, and Patterns splits the text again.
 */
#include "ExclusionsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvelo {

TExclusionsDialog::TExclusionsDialog(QWidget* owner, const QStringList& patterns) : QDialog(owner) {
  setObjectName(QStringLiteral("dlgExclusions"));
  setWindowTitle(QStringLiteral("Exclusions"));
  auto* column = new QVBoxLayout(this);
  auto* help = new QLabel(QStringLiteral("Items that scans leave out, one pattern a line. * stands for any text, "
                                         "? for one character, as in the file list's filter. A pattern with a / "
                                         "is compared with the whole path, any other with each name."),
                          this);
  help->setWordWrap(true);
  column->addWidget(help);
  Edit = new QPlainTextEdit(this);
  Edit->setObjectName(QStringLiteral("edtExclusions"));
  Edit->setPlainText(patterns.join(QLatin1Char('\n')));
  column->addWidget(Edit, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Both buttons only close the dialog with a result. The edited text stays in Edit after Cancel
  // too, so the caller must check the result before it uses Patterns.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  resize(420, 280);
}

QStringList TExclusionsDialog::Patterns() const {
  QStringList patterns;
  // Trimming serves the test only: a kept line keeps its outer spaces, and duplicates stay as
  // well.
  for (const QString& line : Edit->toPlainText().split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) patterns.append(line);
  return patterns;
}

}  // namespace tarvelo

#pragma once
// Options > Exclusions...: the patterns that scans leave out, one a line.
#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>

namespace tarvelo {

class TExclusionsDialog : public QDialog {
  Q_OBJECT
public:
  TExclusionsDialog(QWidget* owner, const QStringList& patterns);

  // The lines as edited, blank ones left out.
  QStringList Patterns() const;

private:
  QPlainTextEdit* Edit;
};

}  // namespace tarvelo

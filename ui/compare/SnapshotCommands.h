#pragma once
// The File menu's snapshot commands: "Save Scan As..." (the results as an ncdu export, the
// writer of tarvelo-cli export --format ncdu), "Open Scan..." (an export, dump or image through
// the "<MFT file>" item's importer) and "Export File List..." (the file view's rows as TSV or
// CSV). Files are written through a temporary file beside the target (TSafeWriter).
#include "FilesModel.h"
#include "MessageBoxes.h"
#include "ScanController.h"

#include <QDate>
#include <QString>
#include <functional>

namespace tarvelo {

struct TSnapshotWindow {
  QMainWindow* Window = nullptr;
  TScanPanel* Panel = nullptr;
  TFilesModel* FilesModel = nullptr;
  std::function<QMessageBox::StandardButton(const TMessage& message)> Ask;
};

class TSnapshotCommands : public QObject {
  Q_OBJECT
public:
  TSnapshotCommands(TScanController& scanner, TSnapshotWindow window);

  void SaveScanAs();
  void OpenScan();
  void ExportFileList();

  // The name Save Scan As proposes: the root's last name and the date, "data-2026-03-08.json".
  static QString ProposedName(const QString& rootPath, const QDate& date);
  // A file view row's fields in TSV (tab-separated, a tab, line break or backslash in a field
  // written \t, \n, \r, \\) or CSV (RFC 4180: a field with a comma, quote or line break quoted).
  static QString JoinFields(const QStringList& fields, bool csv);

  // The save dialog (owner, proposed name, name filters): a path, or empty when cancelled.
  // Empty: the real dialog (tests put in their own).
  std::function<QString(QWidget* owner, const QString& proposed, const QStringList& filters)> SaveDialog;

private:
  QString AskSavePath(const QString& proposed, const QStringList& filters);
  void Report(QMessageBox::Icon icon, const QString& text);

  TScanController& Scanner;
  TSnapshotWindow W;
};

}  // namespace tarvelo

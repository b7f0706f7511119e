/*
 * Writes the results shown to a file the user picks, and hands the opening of a saved one to the
 * scan controller. Both writers take the same path: leave if there is nothing to write, ask for a
 * target, write through a TSafeWriter inside a try block, and commit only after the last byte has
 * been accepted. A failed write becomes an exception, which skips the commit and ends in a message
 * box. Success is told in the scan panel's status line.
 */
#include "SnapshotCommands.h"

#include "ColumnTable.h"
#include "DriveCombo.h"
#include "LocalPath.h"
#include "NcduExport.h"
#include "ProductInfo.h"
#include "SafeWriter.h"
#include "platform/OsError.h"

#include <QFileDialog>
#include <QFileInfo>
#include <ctime>

namespace tarvelo {

TSnapshotCommands::TSnapshotCommands(TScanController& scanner, TSnapshotWindow window)
    : Scanner(scanner), W(std::move(window)) {}

void TSnapshotCommands::Report(QMessageBox::Icon icon, const QString& text) {
  TMessage message;
  message.Icon = icon;
  message.Text = text;
  W.Ask(message);
}

QString TSnapshotCommands::AskSavePath(const QString& proposed, const QStringList& filters) {
  if (SaveDialog) return SaveDialog(W.Window, proposed, filters);
  QFileDialog dialog(W.Window);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.selectFile(proposed);
  // An accepted dialog without a file counts as cancelled, so callers need only test for an empty
  // path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// Trailing separators go first, so that the last name is not empty: "/srv/data/" gives "data".
// "C:\" is cut to "C:" and then loses its colon, which a file name on Windows cannot hold, giving
// "C". A lone "/" is kept by the size check, leaves nothing after its separator and so becomes
// "root", as does an empty path.
QString TSnapshotCommands::ProposedName(const QString& rootPath, const QDate& date) {
  QString name = rootPath;
  while (name.size() > 1 && (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))) name.chop(1);
  // Without a separator both searches give -1, and the + 1 then keeps the whole name.
  name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
  name.remove(QLatin1Char(':'));
  if (name.isEmpty()) name = QStringLiteral("root");
  return name + QLatin1Char('-') + date.toString(Qt::ISODate) + QStringLiteral(".json");
}

void TSnapshotCommands::SaveScanAs() {
  TNTFS_FILES* engine = Scanner.Engine();
  if (!engine || !Scanner.Ready() || Scanner.ScanRunning()) return;
  const QString root = Scanner.Root() ? QString::fromStdU16String(engine->FullPath(Scanner.Root())) : QString();
  const QString path = AskSavePath(ProposedName(root, QDate::currentDate()),
                                   {QStringLiteral("ncdu export (*.json)"), QStringLiteral("All Files (*)")});
  if (path.isEmpty()) return;
  QProgressBar* progress = W.Panel->pbProgress;
  progress->setRange(0, 100);
  progress->setValue(0);
  try {
    TSafeWriter out(PathBytes(path));
    // The version passed on is what follows the last "v" of the caption; a caption without one
    // would be passed whole.
    const TNcduExportInfo info{ProductCaption.section(QLatin1Char('v'), -1).toStdString(), std::time(nullptr)};
    // The writer reports failure by returning false. Throwing here, while out still exists, lets
    // the message carry its write error.
    if (!WriteNcduExport(*engine, out.Stream(), info, [progress](int percent) { progress->setValue(percent); }))
      throw TEngineError("Cannot write " + PathBytes(path) + ": " + out.WriteError().Text());
    out.Commit();
  } catch (const std::exception& e) {
    Report(QMessageBox::Critical, QString::fromUtf8(e.what()));
    return;
  }
  progress->setValue(100);
  W.Panel->lblStatus->setText(QStringLiteral("Scan saved to ") + path);
}

void TSnapshotCommands::OpenScan() {
  if (Scanner.ScanRunning()) return;
  QComboBox* box = W.Panel->cbDrive;
  for (int i = 0; i < box->count(); ++i) {
    // The first item that is neither a drive nor the folder choice is taken; if the box has none,
    // the command does nothing.
    if (DriveItemAt(box, i) || DriveItemValue(box, i) == DriveValueFolder) continue;
    {
      // The box's signals are held back only while the index changes, so its handlers do not react
      // to it; they are on again before the scan command runs.
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(i);
    }
    Scanner.actScanExecute(this);
    return;
  }
}

QString TSnapshotCommands::JoinFields(const QStringList& fields, bool csv) {
  QStringList out;
  for (QString f : fields) {
    if (csv) {
      // Quotes inside the field are doubled before the outer ones are added: a"b,c becomes
      // "a""b,c". Other fields stay bare.
      if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
          f.contains(QLatin1Char('\r')))
        f = QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    } else {
      // The backslash must be replaced first. Done later, it would double the backslashes just put
      // in, and a tab would come out as \\t, which reads back as a backslash and a t.
      f.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
          .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
          .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
          .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    }
    out.append(f);
  }
  return out.join(csv ? QLatin1Char(',') : QLatin1Char('\t'));
}

void TSnapshotCommands::ExportFileList() {
  TFilesModel* model = W.FilesModel;
  if (!model->Engine()) return;
  const QString tsv = QStringLiteral("Tab-separated values (*.tsv)"),
                csv = QStringLiteral("Comma-separated values (*.csv)");
  const QString path = AskSavePath(QStringLiteral("files.tsv"), {tsv, csv});
  if (path.isEmpty()) return;
  // The extension of the chosen path decides, not the filter picked in the dialog: "LIST.CSV" is
  // written as CSV, and a name with another extension or none as TSV.
  const bool asCsv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  // The columns as the view shows them (Change only while comparing), then the exact size in
  // bytes.
  QList<int> columns;
  for (int c = 0; c < model->columnCount(); ++c)
    if (c != FileChangeColumn || model->Changes()) columns.append(c);
  QStringList header;
  for (int c : columns) header.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
  header.append(QStringLiteral("Bytes"));
  try {
    TSafeWriter out(PathBytes(path));
    // Header and rows share this writer, so they get the same quoting, UTF-8 and line ends. A
    // short write throws and ends the export at that line.
    const auto write = [&](const QStringList& fields) {
      const QByteArray line = (JoinFields(fields, asCsv) + QStringLiteral("\r\n")).toUtf8();
      if (std::fwrite(line.constData(), 1, size_t(line.size()), out.Stream()) != size_t(line.size()))
        throw TEngineError("Cannot write " + PathBytes(path) + ": " + out.WriteError().Text());
    };
    write(header);
    for (const TFileEntry* e : model->Rows()) {
      QStringList fields;
      for (int c : columns) fields.append(model->CellText(e, c));
      // Plain digits without grouping, so other programs can read the column as a number.
      fields.append(QString::number(e->TotalSize()));
      write(fields);
    }
    out.Commit();
  } catch (const std::exception& e) {
    Report(QMessageBox::Critical, QString::fromUtf8(e.what()));
    return;
  }
  W.Panel->lblStatus->setText(QStringLiteral("File list exported to ") + path);
}

}  // namespace tarvelo

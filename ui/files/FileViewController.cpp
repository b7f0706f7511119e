// The file view: building the list of the largest files, the search filter that rebuilds it,
// sorting by the header and typing into the list.
#include "FileViewController.h"

#include "BusyCursor.h"
#include "ColumnTable.h"
#include "CountText.h"
#include "ErrorReporting.h"
#include "FileAssociationDetails.h"
#include "FilesSort.h"
#include "FormatSize.h"
#include "KeyPressFilter.h"
#include "MaxFilesBox.h"

#include <QHeaderView>

namespace tarvelo {

namespace {

// What a key pressed in the list adds to the search text: the printable character it types
// without Ctrl, Alt or Meta, a to z as upper case; nothing for navigation, function and
// editing keys, which keep their meaning in the list.
QString TypedSearchText(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  const QString text = key->text();
  if (text.isEmpty()) return {};
  for (QChar c : text)
    if (!c.isPrint()) return {};
  return TFileAssociationDetails::UpperAscii(text);
}

}  // namespace

TFileViewController::TFileViewController(const TScanResults& results, TSearchPanel& search, QTreeView* vstFiles,
                                         TFilesModel* model, QAction* actScan)
    : Results(results), Search(search), vstFiles(vstFiles), FilesModel(model), actScan(actScan) {
  timFilter = new QTimer(this);
  timFilter->setSingleShot(true);
  timFilter->setTimerType(Qt::PreciseTimer);
  FilesModel->ReferenceTotal = [this] { return Results.Root() ? Results.Root()->TotalSize() : uint64_t(0); };
  connect(Search.edFileSearch, &QLineEdit::textChanged, this, &TFileViewController::edFileSearchChange);
  connect(Search.rbMatchFilename, &QRadioButton::clicked, this, &TFileViewController::edFileSearchChange);
  connect(Search.rbMatchPath, &QRadioButton::clicked, this, &TFileViewController::edFileSearchChange);
  connect(Search.cbMaxFiles, &QComboBox::currentIndexChanged, this, &TFileViewController::edFileSearchChange);
  connect(Search.btnClear, &QPushButton::clicked, this, &TFileViewController::btnClearClick);
  connect(timFilter, &QTimer::timeout, this, &TFileViewController::timFilterTimer);
  connect(vstFiles->header(), &QHeaderView::sortIndicatorChanged, this, &TFileViewController::vstFilesHeaderClick);
  new TKeyPressFilter(vstFiles, [this](QKeyEvent* key) { return vstFilesKeyDown(key); });
}

TFileViewController::~TFileViewController() = default;

void TFileViewController::edFileSearchChange() {
  // Before the first build and during a scan the next build takes the settings as they are.
  if (!Search.panSearch->isEnabled() || !FileListBuilt) return;
  // Every change moves the build later; a running timer looks again when it fires.
  Filter.Changed(Now());
  if (!timFilter->isActive()) timFilter->start(Filter.MillisecondsLeft(Now()));
}

void TFileViewController::timFilterTimer() {
  timFilter->stop();
  if (!FileListBuilt) return;
  if (const int left = Filter.MillisecondsLeft(Now())) return timFilter->start(left);
  if (FileListBusy) {
    FileListCancel = true;  // the build that runs stops; the next tick builds again
    return timFilter->start(TFilterSchedule::Quiet);
  }
  BuildFileList();
}

void TFileViewController::btnClearClick() { Search.edFileSearch->setText({}); }

void TFileViewController::PageShown() {
  if (!FileListBuilt) BuildFileList();
}

void TFileViewController::Release() {
  StopFileListBuild();
  FilesModel->Clear();
  FileListBuilt = false;
}

void TFileViewController::BuildFileList() {
  if (!Results.Ready() || !Results.Engine() || FileListBusy) return;
  const int capValue = MaxFilesValue(Search.cbMaxFiles);
  const uint64_t cap = capValue > 0 ? uint64_t(capValue) : 0;
  FileListCancel = false;
  FileListBusy = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Search.lblTotFiles->setText(QStringLiteral("Loading file list..."));
  Search.lblTotFiles->show();
  actScan->setEnabled(false);
  FilesModel->Clear();

  const TNTFS_FILES* engine = Results.Engine();
  const auto search = std::make_shared<const TFileSearch>(Search.edFileSearch->text().toStdU16String());
  const bool matchName = Search.rbMatchFilename->isChecked();
  const int column = vstFiles->header()->sortIndicatorSection();
  const Qt::SortOrder order = vstFiles->header()->sortIndicatorOrder();
  const auto result = std::make_shared<TFileListResult>();
  const std::shared_ptr<const TWindowComparison> changes = FilesModel->Changes();
  FileListJob = std::make_unique<TBackgroundJob>();
  FileListJob->Start(
      [=, this](TBackgroundJob& job) {
        const auto stopped = [&] { return FileListCancel.load() || job.Cancelled(); };
        const auto walkStop = [&] {
          if (FileListStopCheckHook) FileListStopCheckHook();
          return stopped();
        };
        // Without a cap the size order would only be replaced by the header's.
        *result = cap == 0 ? SelectMatchingFiles(*engine, *search, matchName, walkStop)
                           : SelectLargestFiles(*engine, *search, matchName, cap, walkStop);
        if (result->Stopped) return;
        try {
          std::vector<uint64_t> keys;
          if (column == FileChangeColumn && changes) keys = changes->EntryKeys(result->Files);
          SortFileList(result->Files, *engine, column, order, stopped, keys);
        } catch (const TSortStopped&) {
          result->Stopped = true;
        }
      },
      [=, this](std::exception_ptr error) { FinishFileListBuild(std::move(*result), column, order, error); });
}

void TFileViewController::FinishFileListBuild(TFileListResult result, int column, Qt::SortOrder order,
                                              std::exception_ptr error) {
  FileListJob.release()->deleteLater();  // its thread has ended; this runs inside its call
  try {
    if (error) std::rethrow_exception(error);
    const QHeaderView* header = vstFiles->header();
    // A header click while the list was being built: the order it asked for.
    if (!result.Stopped && (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != order)) {
      const int now = header->sortIndicatorSection();
      const std::shared_ptr<const TWindowComparison>& changes = FilesModel->Changes();
      const std::vector<uint64_t> keys =
          now == FileChangeColumn && changes ? changes->EntryKeys(result.Files) : std::vector<uint64_t>();
      SortFileList(result.Files, *Results.Engine(), now, header->sortIndicatorOrder(), {}, keys);
    }
    const size_t count = result.Files.size();
    FilesModel->SetRows(Results.Engine(), std::move(result.Files));
    Search.lblTotFiles->setText(
        result.Stopped ? QString() : QLatin1Char('(') + CountText(count, "file", "files") + QLatin1Char(')'));
  } catch (...) {
    FilesModel->Clear();
    Search.lblTotFiles->clear();
    ShowCommandError(vstFiles->window(), MessageOf(std::current_exception()));
  }
  EndFileListBuild();
}

void TFileViewController::StopFileListBuild() {
  if (!FileListBusy) return;
  FileListCancel = true;
  FileListJob.reset();  // waits for its thread; what it found is not delivered any more
  Search.lblTotFiles->clear();
  EndFileListBuild();
}

void TFileViewController::EndFileListBuild() {
  FileListBuilt = true;
  QApplication::restoreOverrideCursor();
  actScan->setEnabled(true);
  FileListBusy = false;
}

void TFileViewController::vstFilesHeaderClick(int column, Qt::SortOrder order) {
  if (FileListBusy) return;  // the build sorts by the header when it ends
  const TBusyCursor busy;
  RunCommand(vstFiles->window(), [&] { FilesModel->sort(column, order); });
}

bool TFileViewController::vstFilesKeyDown(const QKeyEvent* key) {
  const QString typed = TypedSearchText(key);
  if (typed.isEmpty()) return false;
  if (Search.panSearch->isEnabled()) {
    QLineEdit* edit = Search.edFileSearch;
    edit->setText(edit->text() + typed);
    edit->setFocus();
    edit->deselect();
    edit->end(false);
  }
  return true;  // the list's own type-ahead would build the path of every row
}

}  // namespace tarvelo

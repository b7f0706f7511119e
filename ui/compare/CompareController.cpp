/*
 * Compares the results on screen with a saved scan and shows the differences in both views.
 * StartComparison loads and compares on a background job, and Finished, back on the GUI thread,
 * hands the comparison to the two models and reveals their Change columns. Job is set while a load
 * runs and Shown while a comparison is displayed; the commands and the summary label follow these
 * two. The work reads the current engine and folder model by reference, so Release must run before
 * either goes away.
 */
#include "CompareController.h"

#include "ChangeMarks.h"
#include "ColumnTable.h"
#include "EntryNameText.h"
#include "ErrorReporting.h"
#include "FormatSize.h"
#include "LocalPath.h"
#include "MftScan.h"
#include "SourceKind.h"

#include <QFileDialog>
#include <QHeaderView>

namespace tarvelo {

namespace {

// The serial number of an MFT source's volume; 0 for other sources and for dumps.
uint64_t VolumeSerial(const TNTFS_FILES& engine) {
  const TMftScan* mft = engine.SourceAs<TMftScan>();
  return mft ? mft->VolumeData.VolumeSerialNumber : 0;
}

// The saved scan at path, read and summed: the baseline. Runs on the job's thread.
std::unique_ptr<TNTFS_FILES> LoadBaseline(const QString& path, TBackgroundJob& job) {
  const std::string bytes = PathBytes(path);
  auto engine = CreateEngine(bytes, DetectSourceKind(bytes));
  engine->OnProgress = [&job](int percent, uint64_t, uint64_t) { job.PostProgress(percent); };
  // The hook refers to the local engine pointer, so it is cleared below before the engine is
  // handed on.
  job.SetCancelHook([&engine] { engine->Cancel(); });
  engine->Scan();
  job.SetCancelHook({});
  // The engine outlives the job inside the comparison, so the callback that refers to the job must
  // go.
  engine->OnProgress = nullptr;
  // Asked before Failed, so that a cancelled load counts as no result rather than as an error;
  // Finished then shows "canceled".
  if (engine->Cancelled) return nullptr;
  if (engine->Failed) throw TEngineError(engine->ErrorMessage);
  if (const std::string none = engine->EmptyResultError(bytes); !none.empty()) throw TEngineError(none);
  engine->ComputeTotals(false);
  return engine;
}

QString CountsText(const TTableComparison& table) {
  uint64_t counts[6] = {};
  // Indexed by the state's number, so a further state needs a larger array. Same is counted too
  // but left out of the text.
  for (const TCompareItem& item : table.Items) ++counts[int(item.State)];
  QStringList parts;
  for (TChangeState state :
       {TChangeState::Grown, TChangeState::Shrunk, TChangeState::New, TChangeState::Gone, TChangeState::Moved})
    parts.append(FormatCount(counts[int(state)]) + QLatin1Char(' ') + QLatin1String(ChangeStateName(state)));
  return parts.join(QStringLiteral(", "));
}

}  // namespace

TCompareController::TCompareController(TScanController& scanner, TCompareWindow window)
    : Scanner(scanner), W(std::move(window)) {
  W.vst->header()->hideSection(TreeChangeColumn);
  W.vstFiles->header()->hideSection(FileChangeColumn);
  W.Panel->lblChange->hide();
  connect(W.Selection, &TItemSelection::Changed, this, &TCompareController::UpdateSummary);
  // A gone row is no item of the results: the selection does not change for it.
  connect(W.vst->selectionModel(), &QItemSelectionModel::currentChanged, this, &TCompareController::UpdateSummary);
}

// The job goes first, cancelled and waited for, because its callbacks use this object and its
// panel.
TCompareController::~TCompareController() { Job.reset(); }

void TCompareController::UpdateCommands() {
  W.mnuCompare->setEnabled(Scanner.Ready() && !Scanner.ScanRunning() && !Job);
  W.mnuStopComparing->setEnabled(Shown != nullptr);
}

void TCompareController::CompareWithSavedScan() {
  if (!Scanner.Ready() || Scanner.ScanRunning() || Job) return;
  QString path;
  if (OpenDialog) {
    path = OpenDialog(W.Window);
  } else {
    QFileDialog dialog(W.Window, QStringLiteral("Compare With Saved Scan"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("ncdu export (*.json)"), QStringLiteral("MFT Dump (*.MFT *.mft)"),
                           QStringLiteral("NTFS image (*.img *.raw *.dd)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  // An empty path means the dialog was dismissed, and nothing starts.
  if (!path.isEmpty()) StartComparison(path);
}

void TCompareController::StartComparison(const QString& path) {
  // Checked again although the command has checked: the dialog runs its own event loop, in which
  // the state may have changed.
  if (!Scanner.Ready() || Scanner.ScanRunning() || Job || !Scanner.Engine() || !Scanner.Folders()) return;
  // The old comparison goes before the load begins, so a failed or cancelled load leaves none on
  // screen.
  StopComparing();
  const TNTFS_FILES& current = *Scanner.Engine();
  const TFolderModel& folders = *Scanner.Folders();
  W.Panel->pbProgress->setRange(0, 100);
  W.Panel->pbProgress->setValue(0);
  W.Panel->lblStatus->setText(QStringLiteral("Loading the saved scan..."));
  // A box shared by both lambdas: the work fills it on its thread, and the finished call empties
  // it after the join, so it needs no lock. It stays empty when the load is cancelled or throws.
  auto result = std::make_shared<std::shared_ptr<TWindowComparison>>();
  Job = std::make_unique<TBackgroundJob>();
  Job->OnStatus = [this](const QString& text) { W.Panel->lblStatus->setText(text); };
  Job->OnProgress = [this](int percent) { W.Panel->pbProgress->setValue(percent); };
  Job->Start(
      [path, result, &current, &folders](TBackgroundJob& job) {
        std::unique_ptr<TNTFS_FILES> baseline = LoadBaseline(path, job);
        if (!baseline) return;
        job.PostStatus(QStringLiteral("Comparing with the saved scan..."));
        // Settled before the next statement moves the baseline away.
        const bool byRecord = MatchesRecords(*baseline, current, VolumeSerial(*baseline), VolumeSerial(current));
        *result = std::make_shared<TWindowComparison>(std::move(baseline), current, folders, byRecord);
      },
      [this, result, path](std::exception_ptr error) { Finished(std::move(*result), path, error); });
  UpdateCommands();
}

void TCompareController::Finished(std::shared_ptr<TWindowComparison> result, const QString& path,
                                  std::exception_ptr error) {
  Job.release()->deleteLater();  // its thread has ended; this runs inside its call
  UpdateCommands();
  if (error || !result) {
    const QString message = error ? MessageOf(error) : QStringLiteral("canceled");
    W.Panel->lblStatus->setText(QStringLiteral("Comparison failed: ") + message);
    if (error) ShowCommandError(W.Window, message);
    return;
  }
  // Progress is posted by the load only, not by the comparing after it, so the bar is filled here.
  W.Panel->pbProgress->setValue(100);
  const QHeaderView* tree = W.vst->header();
  const QHeaderView* files = W.vstFiles->header();
  // Remembered before the Change columns appear, so that StopComparing can return to an order that
  // does not depend on them.
  TreeOrder = {tree->sortIndicatorSection(), tree->sortIndicatorOrder()};
  FilesOrder = {files->sortIndicatorSection(), files->sortIndicatorOrder()};
  Shown = std::move(result);
  // The tree model gets a bare pointer, so Shown must stay alive until the model is told to let
  // go; the file model gets the shared pointer.
  W.TreeModel->ShowChanges(Shown.get());
  W.FilesModel->ShowChanges(Shown);
  ShowChangeColumns(true);
  W.Panel->lblStatus->setText(QStringLiteral("Compared with ") + path + QStringLiteral(": ") +
                              CountsText(Shown->Table()));
  UpdateCommands();
  UpdateSummary();
}

// Does nothing when no comparison is shown, so StartComparison and Release can call it
// unconditionally. Both models let go of the comparison before Shown is reset, and the summary is
// updated after that, which hides its label.
void TCompareController::StopComparing() {
  if (!Shown) return;
  // Sorted by Change: back to the order before, while the changes can still sort.
  QHeaderView* tree = W.vst->header();
  if (tree->sortIndicatorSection() == TreeChangeColumn) tree->setSortIndicator(TreeOrder.Column, TreeOrder.Order);
  QHeaderView* files = W.vstFiles->header();
  if (files->sortIndicatorSection() == FileChangeColumn) files->setSortIndicator(FilesOrder.Column, FilesOrder.Order);
  W.TreeModel->ShowChanges(nullptr);
  W.FilesModel->ShowChanges(nullptr);
  ShowChangeColumns(false);
  Shown.reset();
  UpdateCommands();
  UpdateSummary();
}

// Stopping the job first ensures that no comparison can arrive after the shown one has been taken
// down.
void TCompareController::Release() {
  Job.reset();  // cancels the load and waits; its end is not delivered any more
  StopComparing();
  UpdateCommands();
}

void TCompareController::ResultsShown() { UpdateCommands(); }

void TCompareController::ShowChangeColumns(bool show) {
  for (auto [view, column] : {std::pair{W.vst, TreeChangeColumn}, {W.vstFiles, FileChangeColumn}}) {
    QHeaderView* header = view->header();
    // Beside Size while shown, else last, where the other columns' places leave it.
    const int size = header->visualIndex(SizeColumn);
    const int at = header->visualIndex(column);
    // Taking the column out shifts the places behind it. With Size at 1 and Change at 5, the
    // target is 2; with Change at 0 and Size at 2, Size slides to 1 and the target is again 2,
    // right after it.
    header->moveSection(at, show ? (at > size ? size + 1 : size) : header->count() - 1);
    header->setSectionHidden(column, !show);
    // Hidden when the settings were stored, it may have come back without a width.
    const int width = view == W.vst ? TreeColumns[column].Width : FileColumns[column].Width;
    // Tested after the section is unhidden, since a hidden one reports a width of 0.
    if (show && header->sectionSize(column) < header->minimumSectionSize()) header->resizeSection(column, width);
  }
}

// Describes the current row as its name, glyph, state and signed size, or returns an empty text
// when the view has no such row. It reads Shown for gone rows, so it may be called only while a
// comparison is shown.
QString TCompareController::ChangeSummary() const {
  const auto line = [this](const QString& name, const TRowChange& change) {
    if (change.State == TChangeState::Same && change.Bytes == 0) return name + QStringLiteral(": unchanged");
    const QString text = ChangeText(change.Bytes, W.SizeText);
    QString summary = name + QStringLiteral(": ") + ChangeGlyph(change.State) + QLatin1Char(' ') +
                      QLatin1String(ChangeStateName(change.State));
    return text.isEmpty() ? summary : summary + QLatin1Char(' ') + text;
  };
  const TTreeModel& tree = *W.TreeModel;
  if (W.Selection->View() == TItemView::Tree) {
    const QModelIndex current = W.vst->currentIndex();
    // Asked before the node: a gone row stands for an entry of the baseline, so its name and size
    // come from there, and its whole size counts as the change.
    if (const uint32_t gone = tree.GoneOf(current); gone != TWindowComparison::NoGone)
      return line(tree.GoneCellText(gone, 0),
                  {SignedChange(0, Shown->GoneEntry(gone).TotalSize()), TChangeState::Gone});
    const uint32_t node = tree.NodeOf(current);
    if (node != TFolderModel::NoNode) return line(tree.NameText(node), tree.NodeChange(node));
  } else if (const TFileEntry* e = W.Selection->Entry(); e && W.Selection->View() == TItemView::Files) {
    return line(ToQString(e->NameView()), W.FilesModel->ChangeOf(e));
  }
  return {};
}

// Runs on every change of the selection or of the tree's current row, and hides the label when
// nothing is compared.
void TCompareController::UpdateSummary() {
  QLabel* label = W.Panel->lblChange;
  if (!Shown) {
    label->clear();
    label->hide();
    return;
  }
  label->setText(ChangeSummary());
  label->show();
}

}  // namespace tarvelo

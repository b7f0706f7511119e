/*
 * Counts files on a background job and shows the outcome in the page's two lists. Build starts the
 * job, whose thread fills a shared result, and Finish takes that result over and updates the
 * widgets. Job doubles as the busy flag: while it is set, a further Build just cancels the run and
 * notes that another has to follow, which Finish then starts. Scope and the rows in Shown point
 * into the scan results, so Release has to run before those go.
 */
#include "TypesController.h"

#include "ErrorReporting.h"
#include "FormatSize.h"
#include "StatsRoles.h"

#include <QHeaderView>
#include <ctime>

namespace tarvelo {

namespace {

constexpr size_t MaxTypeRows = 2000;

void SortByHeader(QTreeView* view) {
  view->sortByColumn(view->header()->sortIndicatorSection(), view->header()->sortIndicatorOrder());
}

}  // namespace

TTypesController::TTypesController(const TScanResults& results, TTypesPage& page,
                                   std::function<void(const QString&)> showFiles)
    : Results(results), Page(page), ShowFiles(std::move(showFiles)) {
  connect(Page.btnShowFiles, &QPushButton::clicked, this, &TTypesController::btnShowFilesClick);
  connect(Page.btnWholeScan, &QPushButton::clicked, this, [this] { ShowFolder(nullptr); });
  connect(Page.cbGroupByKind, &QCheckBox::toggled, this, [this](bool grouped) {
    // Hidden when grouped, as the parent row names the kind then. This is done before the test for
    // data so that it also holds for the first tables.
    Page.vstTypes->setColumnHidden(tcKind, grouped);
    if (!Shown) return;
    // Regrouping reuses the finished statistics without counting again. SetRows replaces the rows,
    // so the user's sorting and the button's state are restored afterwards.
    Page.TypesModel->SetRows(*Shown, grouped);
    SortByHeader(Page.vstTypes);
    SelectionChanged();
  });
  // This binds to the selection model the view has now. Giving the view another item model would
  // replace it and end these notifications.
  connect(Page.vstTypes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TTypesController::SelectionChanged);
  connect(Page.vstTypes, &QTreeView::doubleClicked, this, [this] {
    if (!SelectedPattern().isEmpty()) btnShowFilesClick();
  });
  ShowScope();
}

// The job is ended here and not left to the members' destruction: Cancel is declared after Job and
// would be destroyed first, while the thread may still read it.
TTypesController::~TTypesController() {
  Cancel = true;
  Job.reset();
}

void TTypesController::PageShown() {
  if (!TablesBuilt) Build();
}

void TTypesController::ShowFolder(const TFileEntry* folder) {
  // The root is stored as null, so the whole scan has one form and ShowScope hides the button that
  // leads back to it.
  Scope = folder == Results.Root() ? nullptr : folder;
  ShowScope();
  Build();
}

void TTypesController::Refreshed() {
  if (TablesBuilt) Build();
}

void TTypesController::Release() {
  Cancel = true;
  Job.reset();  // waits for its thread; what it found is not delivered any more
  BuildAgain = false;
  Scope = nullptr;
  Shown.reset();
  TablesBuilt = false;
  Page.TypesModel->Clear();
  Page.AgesModel->Clear();
  ShowScope();
  SelectionChanged();
}

void TTypesController::Build() {
  if (!Results.Ready() || !Results.Engine()) return;
  if (Job) {
    BuildAgain = true;
    Cancel = true;
    return;
  }
  // Cleared only once no job exists, since a running one would otherwise miss its stop request.
  // Release leaves the flag set.
  Cancel = false;
  BuildAgain = false;
  Page.lblScope->setText(Page.lblScope->text() + QStringLiteral(" (counting...)"));
  const TNTFS_FILES* engine = Results.Engine();
  // The thread gets its own copy of the request, so a later change of Scope does not reach a
  // running count.
  TStatisticsRequest request;
  request.Scope = Scope;
  request.NowUnixSeconds = std::time(nullptr);
  auto result = std::make_shared<TStatisticsResult>();
  Job = std::make_unique<TBackgroundJob>();
  Job->Start(
      [this, engine, request, result](TBackgroundJob& job) {
        result->Statistics = BuildFileStatistics(*engine, request, [&] { return Cancel.load() || job.Cancelled(); });
        // Names may end in anything after a dot (hashes, dates): the lists take the largest
        // extensions, so that no table of odd names becomes a list too long to show at once.
        result->DistinctTypes = result->Statistics.Types.size();
        // DistinctTypes was taken before the cut: with 5300 extensions the list keeps 2000, and
        // ShowScope can still name both numbers.
        if (result->Statistics.Types.size() > MaxTypeRows) result->Statistics.Types.resize(MaxTypeRows);
        // Paths are made after the cut, for the kept rows alone. A row without a largest file gets
        // an empty string, which keeps both lists on the same index.
        for (const TTypeRow& row : result->Statistics.Types)
          result->LargestPaths.push_back(row.Largest ? QString::fromStdU16String(engine->FullPath(row.Largest))
                                                     : QString());
      },
      [this, result](std::exception_ptr error) { Finish(result, error); });
}

void TTypesController::Finish(std::shared_ptr<TStatisticsResult> result, std::exception_ptr error) {
  Job.release()->deleteLater();  // its thread has ended; this runs inside its call
  // Removes the counting note whatever the outcome.
  ShowScope();
  // Tested before the error and the result, since both belong to a run that has been superseded.
  // Job is null by now, so Build really starts.
  if (BuildAgain) return Build();
  if (error) {
    ShowCommandError(Page.tsTypes->window(), MessageOf(error));
    return;
  }
  // A stopped count is partial and must not replace the tables on show.
  if (result->Statistics.Stopped) return;
  Shown = std::move(result);
  TablesBuilt = true;
  Page.TypesModel->SetRows(*Shown, Page.cbGroupByKind->isChecked());
  Page.AgesModel->SetRows(Shown->Statistics);
  SortByHeader(Page.vstTypes);
  SortByHeader(Page.vstAges);
  Page.vstAges->expandAll();
  SelectionChanged();
  ShowScope();
}

void TTypesController::ShowScope() {
  const TNTFS_FILES* engine = Results.Ready() ? Results.Engine() : nullptr;
  Page.btnWholeScan->setVisible(engine && Scope);
  if (!engine) return Page.lblScope->setText(QStringLiteral("No scan results yet"));
  const TFileEntry* of = Scope ? Scope : Results.Root();
  QString text =
      QStringLiteral("Statistics of %1").arg(of ? QString::fromStdU16String(engine->FullPath(of)) : QString());
  if (Shown)
    text += QStringLiteral(": %1 files, %2")
                .arg(FormatCount(Shown->Statistics.Files), FormatSize(Shown->Statistics.Size, TDisplayUnit::Dynamic));
  if (Shown && Shown->DistinctTypes > Shown->Statistics.Types.size())
    text += QStringLiteral(" (the largest %1 of %2 extensions)")
                .arg(FormatCount(Shown->Statistics.Types.size()), FormatCount(Shown->DistinctTypes));
  Page.lblScope->setText(text);
}

QString TTypesController::SelectedPattern() const {
  const QModelIndex current = Page.vstTypes->currentIndex();
  if (!current.isValid()) return {};
  // The role is set on the name cell alone, while the current cell may be in another column. It
  // holds the bare extension, not the caption, so "pdf" gives "*.pdf" and a kind's row gives
  // nothing.
  const QVariant extension = current.siblingAtColumn(tcName).data(ExtensionRole);
  const QString text = extension.toString();
  // A name without an extension has no wildcard of its own, and an extension with the
  // search's special characters would be read as another pattern.
  if (!extension.isValid() || text.isEmpty() || text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) ||
      text.contains(QLatin1Char(';')))
    return {};
  return QStringLiteral("*.") + text;
}

void TTypesController::SelectionChanged() { Page.btnShowFiles->setEnabled(!SelectedPattern().isEmpty()); }

void TTypesController::btnShowFilesClick() {
  const QString pattern = SelectedPattern();
  if (!pattern.isEmpty() && ShowFiles) ShowFiles(pattern);
}

}  // namespace tarvelo

// Live updates: the change notifications of the scanned tree, the deletions they report marked
// in both views, and the totals recomputed without them.
#include "LiveController.h"

#include "FileGroupSizes.h"
#include "FormatSize.h"
#include "LiveMarks.h"
#include "LocalPath.h"
#include "TextConv.h"

#include <QElapsedTimer>
#include <unordered_set>

namespace tarvelo {

namespace {

std::u16string_view Utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

// Starts a single-shot timer unless it runs already: what it does is due once, not once a call.
void StartOnce(QTimer* timer) {
  if (!timer->isActive()) timer->start();
}

// Adds the main thread's time in a handler to a total.
class TWorkTimer {
public:
  explicit TWorkTimer(int64_t& total) : Total(total) { Timer.start(); }
  ~TWorkTimer() { Total += Timer.nsecsElapsed(); }

private:
  int64_t& Total;
  QElapsedTimer Timer;
};

}  // namespace

TLiveController::TLiveController(const TScanResults& results, TTreeModel* treeModel,
                                 std::vector<QAbstractItemView*> views, TNotifyOptions options)
    : Results(results), TreeModel(treeModel), Views(std::move(views)), Options(options) {
  shNotify = new TChangeNotifications(this);
  Checker = std::make_unique<TExistenceChecker>(
      [this] { QMetaObject::invokeMethod(this, &TLiveController::TakeCheckResults, Qt::QueuedConnection); });
  SweepTimer = new QTimer(this);
  SweepTimer->setSingleShot(true);
  SweepTimer->setInterval(0);
  CheckFlush = new QTimer(this);
  CheckFlush->setSingleShot(true);
  CheckFlush->setInterval(CheckBatchMilliseconds);
  connect(CheckFlush, &QTimer::timeout, this, [this] { Checker->Flush(); });
  ViewportTimer = new QTimer(this);
  ViewportTimer->setSingleShot(true);
  ViewportTimer->setInterval(ViewportMilliseconds);
  timRefreshTree = new QTimer(this);
  timRefreshTree->setInterval(250);
  timRefreshTree->setSingleShot(true);
  timRefreshTree->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early: two refreshes within a second
  connect(shNotify, &TChangeNotifications::Delete, this, &TLiveController::shNotifyDelete);
  connect(shNotify, &TChangeNotifications::UpdateDir, this, &TLiveController::shNotifyUpdateDir);
  connect(shNotify, &TChangeNotifications::Started, this, &TLiveController::shNotifyStarted);
  connect(timRefreshTree, &QTimer::timeout, this, &TLiveController::timRefreshTreeTimer);
  connect(SweepTimer, &QTimer::timeout, this, &TLiveController::SweepSlice);
  connect(ViewportTimer, &QTimer::timeout, this, &TLiveController::RepaintViews);
}

TLiveController::~TLiveController() = default;

void TLiveController::RepaintViews() {
  for (QAbstractItemView* view : Views) view->viewport()->update();
  emit MarksShown();
}

bool TLiveController::LiveResults() const { return Results.Ready() && Results.Engine() && !Results.ScanRunning(); }

void TLiveController::StartChangeNotifications() {
  // Dumps, images and devices name no files of this machine: there is nothing to follow.
  if (Results.RootPath().isEmpty() || !LiveResults() || !Results.Engine()->HasLiveFiles) return;
  Work.Events = Work.Refreshes = 0;
  Work.HandlerNanoseconds = Work.RefreshNanoseconds = 0;
  shNotify->Start(Results.RootPath(), WatchFoldersOf(TreeModel->Nodes()), Options);
}

void TLiveController::StopChangeNotifications() {
  // Everything here points into the tree and the table that are about to go.
  shNotify->Stop();
  timRefreshTree->stop();
  Refresh.Reset();
  SweepTimer->stop();
  SweepNext = TFolderModel::NoNode;
  ViewportTimer->stop();
  CheckFlush->stop();
  Checker->Clear();  // its tags are nodes of this tree; after this it wakes nobody
  PathLookup.Clear();
  std::vector<TFileEntry*>().swap(Unsummed);
}

void TLiveController::shNotifyStarted() {
  const TNotifyStatus status = shNotify->Status();
  QString note;
  if (status.Off) note = QStringLiteral("; live updates are off: ") + QString::fromLocal8Bit(status.Error);
  else if (status.WatchLimit)
    note = QStringLiteral("; live updates cover %1 of %2 folders (inotify watch limit)")
               .arg(FormatCount(status.Covered), FormatCount(status.Folders));
  if (note.isEmpty()) return;
  emit StatusNote(note);
}

void TLiveController::shNotifyDelete(uint, const QString& path) {
  if (!LiveResults()) return;
  TWorkTimer work(Work.HandlerNanoseconds);
  ++Work.Events;
  const uint32_t node = FindNodeByPath(path);
  if (node == TFolderModel::NoNode) return;
  // Only what is really gone: a file that an editor saved by renaming the old one away and
  // writing it anew keeps its row. The checker's thread looks, in the order of the events.
  const TFileEntry* entry = TreeModel->Nodes().Entry(node);
  if (entry->Deleted) return;
  Checker->Check(node, PathBytes(path), KindOf(*entry));
  StartOnce(CheckFlush);
}

void TLiveController::TakeCheckResults() {
  const std::vector<TExistenceChecker::TResult> results = Checker->TakeResults();
  if (!LiveResults()) return;
  TWorkTimer work(Work.HandlerNanoseconds);
  const TFolderModel& nodes = TreeModel->Nodes();
  bool marked = false;
  for (const TExistenceChecker::TResult& r : results) {
    if (!r.Gone || r.Tag >= nodes.Count() || nodes.Entry(uint32_t(r.Tag))->Deleted) continue;
    MarkDeleted(uint32_t(r.Tag));
    marked = true;
  }
  if (marked) RefreshAfterMarks();
}

void TLiveController::shNotifyUpdateDir(uint flags, const QString& path) {
  if (!LiveResults()) return;
  TWorkTimer work(Work.HandlerNanoseconds);
  ++Work.Events;
  if (flags & ChangeAllFolders) {
    // Events were lost: every folder is checked, a slice at a time.
    SweepNext = 0;
    SweepTimer->start();
    return;
  }
  const uint32_t node = FindNodeByPath(path);
  if (node != TFolderModel::NoNode && CheckChildrenExist(node) > 0) RefreshAfterMarks();
}

uint32_t TLiveController::FindNodeByPath(const QString& path) {
  if (!Results.Ready()) return TFolderModel::NoNode;
  return PathLookup.FindNodeByPath(TreeModel->Nodes(), Utf16(Results.RootPath()), Utf16(path));
}

void TLiveController::MarkDeleted(uint32_t node) {
  emit Changing();
  MarkSubtree(TreeModel->Nodes(), node, Unsummed);
  StartOnce(ViewportTimer);
}

void TLiveController::MarkFileDeleted(TFileEntry* file) {
  if (file->Deleted) return;
  emit Changing();
  file->Deleted = 1;
  Unsummed.push_back(file);
  StartOnce(ViewportTimer);
}

int TLiveController::CheckChildrenExist(uint32_t node) {
  const TFolderModel& nodes = TreeModel->Nodes();
  if (!Results.Engine() || nodes.IsFileGroup(node) || !nodes.Entry(node)->IsFolder()) return 0;
  emit Changing();
  const int marked = CheckChildren(nodes, node, ToUtf8(Results.Engine()->FullPath(nodes.Entry(node))), Unsummed);
  if (marked > 0) StartOnce(ViewportTimer);
  return marked;
}

namespace {

int MillisecondsUntil(TRefreshSchedule::TClock::time_point due) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - TRefreshSchedule::TClock::now());
  return int(std::max<int64_t>(0, left.count()));
}

}  // namespace

void TLiveController::RefreshAfterMarks() {
  // Marks only ever move the refresh later: a running timer is left to fire and looks again
  // then, instead of being restarted for every one of a storm's events.
  Refresh.Marked(TRefreshSchedule::TClock::now());
  if (!timRefreshTree->isActive()) timRefreshTree->start(MillisecondsUntil(Refresh.Due()));
}

void TLiveController::SweepSlice() {
  if (!LiveResults() || SweepNext == TFolderModel::NoNode) return;
  TWorkTimer work(Work.HandlerNanoseconds);
  const TFolderModel& nodes = TreeModel->Nodes();
  emit Changing();
  QElapsedTimer slice;
  slice.start();
  int marked = 0;
  while (SweepNext < nodes.Count() && slice.elapsed() < SliceMilliseconds) {
    const uint32_t node = SweepNext++;
    if (IsSweptFolder(nodes, node))
      marked += CheckChildren(nodes, node, ToUtf8(Results.Engine()->FullPath(nodes.Entry(node))), Unsummed);
  }
  if (marked > 0) {
    StartOnce(ViewportTimer);
    RefreshAfterMarks();
  }
  if (SweepNext < nodes.Count()) SweepTimer->start();
  else SweepNext = TFolderModel::NoNode;
}

void TLiveController::timRefreshTreeTimer() {
  timRefreshTree->stop();
  if (Refresh.Pending() && MillisecondsUntil(Refresh.Due()) > 0)
    return timRefreshTree->start(MillisecondsUntil(Refresh.Due()));
  Refresh.Ran(TRefreshSchedule::TClock::now());
  if (!LiveResults()) return;
  TWorkTimer work(Work.RefreshNanoseconds);
  ++Work.Refreshes;
  emit Changing();
  // What ComputeTotals(true) gives the folders that remain; deleted ones keep what they held
  // when they were marked. A few marks are taken out of their ancestors' totals (the cost of
  // their depth, where summing a table of millions each second would stall the window); when
  // many were marked, one pass over the tree-ordered table costs less. A total held at the
  // largest size says nothing of what is left after taking some out: only the pass can tell.
  // The root holds the sum of what was found below it meanwhile, not a drive's used space.
  if (Results.Root()) Results.Root()->Totals().TotalSize = TreeModel->RootFound();
  TNTFS_FILES& table = *Results.Engine();
  const bool few = Unsummed.size() * 8 < table.Entries.size() && !table.TotalsSaturated;
  // The folders whose files' groups lost some: only their other measure's sums change.
  std::unordered_set<const TFileEntry*> lessFiles;
  if (few) {
    TakeOutOfTotals(Unsummed, &table);
    for (const TFileEntry* e : Unsummed)
      if (!e->IsFolder() && e->Parent && !e->Parent->Deleted) lessFiles.insert(e->Parent);
  } else {
    const TDeletedFolderFigures deleted(table.Entries);
    table.ComputeTotalsInTreeOrder();  // the table is in tree order since the scan
    deleted.Restore();
  }
  Unsummed.clear();
  // Group records are copies outside the table: they take their folder's new figures, as the
  // tree's build made them.
  const TFolderModel& nodes = TreeModel->Nodes();
  TakeFolderFiguresIntoGroups(nodes);
  if (few) {
    SumFileGroupOtherSizes(nodes, table, lessFiles);
  } else {
    SumFileGroupOtherSizes(nodes, table);
  }
  // The sum of the remaining files would "free" what no entry accounts for: a drive's root
  // shows the volume's used space again, as read now, and the summary follows.
  emit Refreshed();
  StartOnce(ViewportTimer);  // the views' repaint, at most ten a second
}

}  // namespace tarvelo

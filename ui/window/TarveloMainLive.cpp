// Live updates: the change notifications of the scanned tree, the deletions they report marked
// in both views, and the totals recomputed without them.
#include "TarveloMain.h"

#include "FormatSize.h"
#include "LiveMarks.h"
#include "LocalPath.h"
#include "TextConv.h"

#include <QElapsedTimer>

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

void TfrmTarveloMain::CreateLiveUpdates() {
  shNotify = new TSHChangeNotify(this);
  Live.Checker = std::make_unique<TExistenceChecker>(
      [this] { QMetaObject::invokeMethod(this, &TfrmTarveloMain::TakeCheckResults, Qt::QueuedConnection); });
  Live.SweepTimer = new QTimer(this);
  Live.SweepTimer->setSingleShot(true);
  Live.SweepTimer->setInterval(0);
  Live.CheckFlush = new QTimer(this);
  Live.CheckFlush->setSingleShot(true);
  Live.CheckFlush->setInterval(TLiveUpdates::CheckBatchMilliseconds);
  connect(Live.CheckFlush, &QTimer::timeout, this, [this] { Live.Checker->Flush(); });
  Live.ViewportTimer = new QTimer(this);
  Live.ViewportTimer->setSingleShot(true);
  Live.ViewportTimer->setInterval(TLiveUpdates::ViewportMilliseconds);
  timRefreshTree->setSingleShot(true);
  timRefreshTree->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early: two refreshes within a second
  connect(shNotify, &TSHChangeNotify::Delete, this, &TfrmTarveloMain::shNotifyDelete);
  connect(shNotify, &TSHChangeNotify::UpdateDir, this, &TfrmTarveloMain::shNotifyUpdateDir);
  connect(shNotify, &TSHChangeNotify::Started, this, &TfrmTarveloMain::shNotifyStarted);
  connect(timRefreshTree, &QTimer::timeout, this, &TfrmTarveloMain::timRefreshTreeTimer);
  connect(Live.SweepTimer, &QTimer::timeout, this, &TfrmTarveloMain::SweepSlice);
  connect(Live.ViewportTimer, &QTimer::timeout, this, [this] {
    vst->viewport()->update();
    vstFiles->viewport()->update();
  });
}

bool TfrmTarveloMain::LiveResults() const { return Scanner->Ready() && Scanner->Engine() && !Scanner->ScanRunning(); }

void TfrmTarveloMain::StartChangeNotifications() {
  // Dumps, images and devices name no files of this machine: there is nothing to follow.
  if (Scanner->RootPath().isEmpty() || !LiveResults() || !Scanner->Engine()->HasLiveFiles) return;
  Live.Events = Live.Refreshes = 0;
  Live.HandlerNanoseconds = Live.RefreshNanoseconds = 0;
  shNotify->Start(Scanner->RootPath(), WatchFoldersOf(TreeModel->Nodes()), Context.LiveUpdates);
}

void TfrmTarveloMain::StopChangeNotifications() {
  // Everything here points into the tree and the table that are about to go.
  shNotify->Stop();
  timRefreshTree->stop();
  Live.Refresh.Reset();
  Live.SweepTimer->stop();
  Live.SweepNext = TTreeNodes::NoNode;
  Live.ViewportTimer->stop();
  Live.CheckFlush->stop();
  Live.Checker->Clear();  // its tags are nodes of this tree; after this it wakes nobody
  Live.Lookup.Clear();
  std::vector<TFileEntry*>().swap(Live.Unsummed);
}

void TfrmTarveloMain::shNotifyStarted() {
  const TNotifyStatus status = shNotify->Status();
  QString note;
  if (status.Off) note = QStringLiteral("; live updates are off: ") + QString::fromLocal8Bit(status.Error);
  else if (status.WatchLimit)
    note = QStringLiteral("; live updates cover %1 of %2 folders (inotify watch limit)")
               .arg(FormatCount(status.Covered), FormatCount(status.Folders));
  if (note.isEmpty()) return;
  Scan.lblStatus->setText(Scan.lblStatus->text() + note);
}

void TfrmTarveloMain::shNotifyDelete(uint, const QString& path) {
  if (!LiveResults()) return;
  TWorkTimer work(Live.HandlerNanoseconds);
  ++Live.Events;
  const uint32_t node = FindNodeByPath(path);
  if (node == TTreeNodes::NoNode) return;
  // Only what is really gone: a file that an editor saved by renaming the old one away and
  // writing it anew keeps its row. The checker's thread looks, in the order of the events.
  const TFileEntry* entry = TreeModel->Nodes().Entry(node);
  if (entry->Deleted) return;
  Live.Checker->Check(node, PathBytes(path), KindOf(*entry));
  StartOnce(Live.CheckFlush);
}

void TfrmTarveloMain::TakeCheckResults() {
  const std::vector<TExistenceChecker::TResult> results = Live.Checker->TakeResults();
  if (!LiveResults()) return;
  TWorkTimer work(Live.HandlerNanoseconds);
  const TTreeNodes& nodes = TreeModel->Nodes();
  bool marked = false;
  for (const TExistenceChecker::TResult& r : results) {
    if (!r.Gone || r.Tag >= nodes.Count() || nodes.Entry(uint32_t(r.Tag))->Deleted) continue;
    MarkDeleted(uint32_t(r.Tag));
    marked = true;
  }
  if (marked) RefreshAfterMarks();
}

void TfrmTarveloMain::shNotifyUpdateDir(uint flags, const QString& path) {
  if (!LiveResults()) return;
  TWorkTimer work(Live.HandlerNanoseconds);
  ++Live.Events;
  if (flags & ChangeAllFolders) {
    // Events were lost: every folder is checked, a slice at a time.
    Live.SweepNext = 0;
    Live.SweepTimer->start();
    return;
  }
  const uint32_t node = FindNodeByPath(path);
  if (node != TTreeNodes::NoNode && CheckChildrenExist(node) > 0) RefreshAfterMarks();
}

uint32_t TfrmTarveloMain::FindNodeByPath(const QString& path) {
  if (!Scanner->Ready()) return TTreeNodes::NoNode;
  return Live.Lookup.FindNodeByPath(TreeModel->Nodes(), Utf16(Scanner->RootPath()), Utf16(path));
}

void TfrmTarveloMain::MarkDeleted(uint32_t node) {
  MarkSubtree(TreeModel->Nodes(), node, Live.Unsummed);
  StartOnce(Live.ViewportTimer);
}

void TfrmTarveloMain::MarkFileDeleted(TFileEntry* file) {
  if (file->Deleted) return;
  file->Deleted = 1;
  Live.Unsummed.push_back(file);
  StartOnce(Live.ViewportTimer);
}

int TfrmTarveloMain::CheckChildrenExist(uint32_t node) {
  const TTreeNodes& nodes = TreeModel->Nodes();
  if (!Scanner->Engine() || nodes.IsFileGroup(node) || !nodes.Entry(node)->IsFolder()) return 0;
  const int marked = CheckChildren(nodes, node, ToUtf8(Scanner->Engine()->FullPath(nodes.Entry(node))), Live.Unsummed);
  if (marked > 0) StartOnce(Live.ViewportTimer);
  return marked;
}

namespace {

int MillisecondsUntil(TRefreshSchedule::TClock::time_point due) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - TRefreshSchedule::TClock::now());
  return int(std::max<int64_t>(0, left.count()));
}

}  // namespace

void TfrmTarveloMain::RefreshAfterMarks() {
  // Marks only ever move the refresh later: a running timer is left to fire and looks again
  // then, instead of being restarted for every one of a storm's events.
  Live.Refresh.Marked(TRefreshSchedule::TClock::now());
  if (!timRefreshTree->isActive()) timRefreshTree->start(MillisecondsUntil(Live.Refresh.Due()));
}

void TfrmTarveloMain::SweepSlice() {
  if (!LiveResults() || Live.SweepNext == TTreeNodes::NoNode) return;
  TWorkTimer work(Live.HandlerNanoseconds);
  const TTreeNodes& nodes = TreeModel->Nodes();
  QElapsedTimer slice;
  slice.start();
  int marked = 0;
  while (Live.SweepNext < nodes.Count() && slice.elapsed() < TLiveUpdates::SliceMilliseconds) {
    const uint32_t node = Live.SweepNext++;
    if (IsSweptFolder(nodes, node))
      marked += CheckChildren(nodes, node, ToUtf8(Scanner->Engine()->FullPath(nodes.Entry(node))), Live.Unsummed);
  }
  if (marked > 0) {
    StartOnce(Live.ViewportTimer);
    RefreshAfterMarks();
  }
  if (Live.SweepNext < nodes.Count()) Live.SweepTimer->start();
  else Live.SweepNext = TTreeNodes::NoNode;
}

void TfrmTarveloMain::timRefreshTreeTimer() {
  timRefreshTree->stop();
  if (Live.Refresh.Pending() && MillisecondsUntil(Live.Refresh.Due()) > 0)
    return timRefreshTree->start(MillisecondsUntil(Live.Refresh.Due()));
  Live.Refresh.Ran(TRefreshSchedule::TClock::now());
  if (!LiveResults()) return;
  TWorkTimer work(Live.RefreshNanoseconds);
  ++Live.Refreshes;
  // What ComputeTotals(true) gives the folders that remain; deleted ones keep what they held
  // when they were marked. A few marks are taken out of their ancestors' totals (the cost of
  // their depth, where summing a table of millions each second would stall the window); when
  // many were marked, one pass over the tree-ordered table costs less. A total held at the
  // largest size says nothing of what is left after taking some out: only the pass can tell.
  // The root holds the sum of what was found below it meanwhile, not a drive's used space.
  if (Scanner->Root()) Scanner->Root()->TotalSize = TreeModel->RootFound();
  if (Live.Unsummed.size() * 8 < Scanner->Engine()->Entries.size() && !Scanner->Engine()->TotalsSaturated) {
    TakeOutOfTotals(Live.Unsummed);
  } else {
    const TDeletedFolderFigures deleted(Scanner->Engine()->Entries);
    Scanner->Engine()->ComputeTotalsInTreeOrder();  // the table is in tree order since the scan
    deleted.Restore();
  }
  Live.Unsummed.clear();
  // Group records are copies outside the table: they take their folder's new figures, as the
  // tree's build made them.
  const TTreeNodes& nodes = TreeModel->Nodes();
  for (const uint32_t group : nodes.FileGroupNodes) {
    if (nodes.Parent(group) == TTreeNodes::NoNode) continue;
    TFileEntry& record = *nodes.Entry(group);
    const TFileEntry& folder = *nodes.Entry(nodes.Parent(group));
    record.DirectFiles = folder.DirectFiles;
    record.DirectFolders = folder.DirectFolders;
    record.SetSize(folder.DirectFilesSize());
    record.TotalFiles = folder.DirectFiles;
    record.TotalFolders = 0;
    record.TotalSize = folder.DirectFilesSize();
  }
  // The sum of the remaining files would "free" what no entry accounts for: a drive's root
  // shows the volume's used space again, as read now.
  Scanner->ShowVolumeUsedSpace();
  Scanner->UpdateSelectionSummary();
  StartOnce(Live.ViewportTimer);  // the views' repaint, at most ten a second
}

}  // namespace tarvelo

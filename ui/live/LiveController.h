#pragma once
// Live updates: the change notifications of the scanned tree; what they report gone checked on
// disk and marked deleted in both views, with what the item actions deleted; the totals
// recomputed without the marks, on a schedule that lets a storm of deletions through; the sweep
// of every folder after lost events.
#include "ExistenceCheck.h"
#include "NodeLookup.h"
#include "RefreshSchedule.h"
#include "ChangeNotifications.h"
#include "ScanResults.h"
#include "TreeModel.h"

#include <QAbstractItemView>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvelo {

class TLiveController : public QObject {
  Q_OBJECT
public:
  static constexpr int SliceMilliseconds = 20;
  static constexpr int ViewportMilliseconds = 100;  // at most 10 repaints a second
  // Existence checks gather this long before they go to the checker's thread together: a
  // trickle of events costs one wake-up of it per batch, not per event.
  static constexpr int CheckBatchMilliseconds = 10;

  // The notifications follow the results shown by TreeModel; the marks repaint views.
  TLiveController(const TScanResults& results, TTreeModel* treeModel, std::vector<QAbstractItemView*> views,
                  TNotifyOptions options);
  ~TLiveController() override;

  // Follows the results' folders once a scan has shown them (nothing for results that name no
  // files of this machine); stops before they go, dropping whatever waits.
  void StartChangeNotifications();
  void StopChangeNotifications();

  // The node at a path as the notifications report it, or TFolderModel::NoNode.
  uint32_t FindNodeByPath(const QString& path);
  // Marks node and everything below it deleted; the views show it at their next repaint.
  // Marks go through here (or MarkFileDeleted): the refresh takes what they marked out of the
  // totals.
  void MarkDeleted(uint32_t node);
  // Marks one file whose own node is not at hand (chosen through its group or the file list).
  void MarkFileDeleted(TFileEntry* file);
  // Marks the children of node that are gone from disk; returns how many.
  int CheckChildrenExist(uint32_t node);
  // Schedules the refresh after marks.
  void RefreshAfterMarks();
  // Recomputes the totals without the marked entries and shows them.
  void timRefreshTreeTimer();

  // The main thread's work in the handlers and refreshes since the notifications started.
  struct TFigures {
    uint64_t Events = 0;
    uint64_t Refreshes = 0;
    int64_t HandlerNanoseconds = 0;
    int64_t RefreshNanoseconds = 0;
  };
  const TFigures& Figures() const { return Work; }
  const TNodeLookup& Lookup() const { return PathLookup; }

signals:
  // The totals were recomputed: the root's figures and the summary follow.
  void Refreshed();
  // Marks or totals are about to change (what reads them on other threads stops first), and
  // marks were shown in the views.
  void Changing();
  void MarksShown();
  // What the status line should add about the notifications (a watch limit, none at all).
  void StatusNote(const QString& note);

private:
  friend class TWindowProbe;

  void shNotifyDelete(uint flags, const QString& path);
  void shNotifyUpdateDir(uint flags, const QString& path);
  void shNotifyStarted();
  void TakeCheckResults();
  bool LiveResults() const;
  void SweepSlice();
  void RepaintViews();

  const TScanResults& Results;
  TTreeModel* TreeModel;
  std::vector<QAbstractItemView*> Views;
  TNotifyOptions Options;
  TChangeNotifications* shNotify;
  QTimer* timRefreshTree;
  TNodeLookup PathLookup;
  std::unique_ptr<TExistenceChecker> Checker;  // tagged with the nodes that events name
  TRefreshSchedule Refresh;
  std::vector<TFileEntry*> Unsummed;          // marked since the last refresh, still in the totals
  uint32_t SweepNext = TFolderModel::NoNode;  // the next node of a running sweep
  QTimer* SweepTimer;
  QTimer* CheckFlush;
  QTimer* ViewportTimer;
  TFigures Work;
};

}  // namespace tarvelo

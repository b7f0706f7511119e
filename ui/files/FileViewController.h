#pragma once
// The file view: the list of the largest files, built from the whole table on a thread of its
// own; the search panel's filter, which builds it again once the settings have stayed unchanged
// for a moment; the header's orders, and keys typed into the list.
#include "BackgroundJob.h"
#include "FileList.h"
#include "FilesModel.h"
#include "FilterSchedule.h"
#include "ScanResults.h"
#include "SearchPanel.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace tarvelo {

class TFileViewController : public QObject {
  Q_OBJECT
public:
  // The list of vstFiles shows model's rows of the results' table; actScan is disabled while a
  // build runs.
  TFileViewController(const TScanResults& results, TSearchPanel& search, QTreeView* vstFiles, TFilesModel* model,
                      QAction* actScan);
  ~TFileViewController() override;

  // Rebuilds the file list from the whole table and the search panel's settings on a thread
  // of its own; the rows arrive in one reset when it ends. Ignored while a build runs.
  void BuildFileList();
  // Ends a running build at once and waits for its thread (before the engine goes away).
  void StopFileListBuild();
  // The list's page is shown: the list is built unless it is already.
  void PageShown();
  // The results go: the build stops and the list is emptied.
  void Release();

  // Built for the current results; a build running; that build asked to stop (any thread).
  bool Built() const { return FileListBuilt; }
  bool Busy() const { return FileListBusy; }
  bool CancelAsked() const { return FileListCancel; }

  void edFileSearchChange();
  void timFilterTimer();
  void btnClearClick();
  void vstFilesHeaderClick(int column, Qt::SortOrder order);
  bool vstFilesKeyDown(const QKeyEvent* key);

private:
  friend class TWindowProbe;

  void FinishFileListBuild(TFileListResult result, int column, Qt::SortOrder order, std::exception_ptr error);
  void EndFileListBuild();

  const TScanResults& Results;
  TSearchPanel& Search;
  QTreeView* vstFiles;
  TFilesModel* FilesModel;
  QAction* actScan;
  QTimer* timFilter;  // fires when the filter's build is due, or when a busy build is asked again
  TFilterSchedule Filter;
  std::function<TFilterSchedule::TClock::time_point()> Now = TFilterSchedule::TClock::now;  // tests set their own
  std::unique_ptr<TBackgroundJob> FileListJob;
  bool FileListBuilt = false;
  bool FileListBusy = false;
  std::atomic<bool> FileListCancel{false};
  // Called at every stop check of a build, on its thread (tests hold a build there or fail it).
  std::function<void()> FileListStopCheckHook;
};

}  // namespace tarvelo

#pragma once
// The one way tests and benchmarks reach into the main window: the controls, views and models
// that the user works with, the controllers behind them, and the few seams that let a test
// hold a worker thread where it wants it.
#include "TarveloMain.h"

#include <memory>

namespace tarvelo {

class TWindowProbe {
public:
  TWindowProbe(TfrmTarveloMain& window) : W(&window) {}  // NOLINT: a window is passed where a probe is asked for

  TMainActions* Actions() const { return W->Actions; }
  const TMainMenu& Menu() const { return W->Menu; }
  const TWarningPanel& Warning() const { return W->Warning; }
  QWidget* panTop() const { return W->panTop; }
  const TScanPanel& Scan() const { return W->Scan; }
  const TProductPanel& Product() const { return W->Product; }
  const TSearchPanel& Search() const { return W->Search; }
  const TAboutPage& About() const { return W->About; }
  QTabWidget* Pages() const { return W->pcPages; }
  QWidget* tsTree() const { return W->tsTree; }
  QWidget* tsFiles() const { return W->tsFiles; }
  QWidget* tsAbout() const { return W->tsAbout; }
  QTreeView* vst() const { return W->vst; }
  QTreeView* vstFiles() const { return W->vstFiles; }
  TTreeModel* TreeModel() const { return W->TreeModel; }
  TFilesModel* FilesModel() const { return W->FilesModel; }
  TItemSelection& Selection() const { return *W->Selection; }
  TFileAssociationDetails& FileAssociations() const { return *W->FileAssociations; }

  TScanController& Scanner() const { return *W->Scanner; }
  // The scan's job (a test adds to what its status reports do) and the dump's progress hook,
  // called on the dump's thread after every chunk with the bytes written so far.
  TBackgroundJob& ScanJob() const { return *W->Scanner->ScanJob; }
  void SetDumpProgressHook(std::function<void(uint64_t written)> hook) const {
    W->Scanner->DumpProgressHook = std::move(hook);
  }

  TFileViewController& FileView() const { return *W->FileView; }
  // Called at every stop check of a build, on its thread (a test holds a build there or fails it).
  void SetFileListStopCheckHook(std::function<void()> hook) const {
    W->FileView->FileListStopCheckHook = std::move(hook);
  }
  QTimer* timFilter() const { return W->FileView->timFilter; }
  // The clock of the file view's filter timer (the timer itself still runs on real time).
  void SetFilterClock(std::function<TFilterSchedule::TClock::time_point()> now) const {
    W->FileView->Now = std::move(now);
  }

  TLiveController& Live() const { return *W->Live; }
  TChangeNotifications* shNotify() const { return W->Live->shNotify; }
  QTimer* timRefreshTree() const { return W->Live->timRefreshTree; }
  const TExistenceChecker& LiveChecker() const { return *W->Live->Checker; }

  TItemActionsController& ItemActions() const { return *W->ItemActions; }
  TSnapshotCommands& Snapshots() const { return *W->Snapshots; }
  TCompareController& Compare() const { return *W->Compare; }
  TTreemapController& Treemap() const { return *W->Treemap; }
  QSplitter* splTreemap() const { return W->splTreemap; }

  QWidget* tsTypes() const { return W->tsTypes; }
  const TTypesPage& Types() const { return W->Types; }
  TTypesController& TypesView() const { return *W->TypesView; }

protected:
  TWindowProbe() = default;

private:
  TfrmTarveloMain* W = nullptr;
};

// A window made for a test or a benchmark: used as a pointer, the window (show it, close it, grab it); used as
// a value, the probe into its controls and controllers.
class TTestWindow : public TWindowProbe {
public:
  TTestWindow() = default;
  explicit TTestWindow(std::unique_ptr<TfrmTarveloMain> window) : TWindowProbe(*window), Owned(std::move(window)) {}
  TfrmTarveloMain* operator->() const { return Owned.get(); }
  TfrmTarveloMain& operator*() const { return *Owned; }
  TfrmTarveloMain* get() const { return Owned.get(); }
  void reset() { Owned.reset(); }

private:
  std::unique_ptr<TfrmTarveloMain> Owned;
};

}  // namespace tarvelo

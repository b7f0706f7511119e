#pragma once
// The scan of the drive box's item and the MFT dump of a drive: their jobs on threads of their
// own, shown in the scan panel; the results a scan leaves (the engine, its folder model, its root
// and where they came from), handed over to the tree when it ends and released before the next
// one starts; the
// panel's summary of the selected drive; Save File List of the results' table.
#include "BackgroundJob.h"
#include "DiskSpace.h"
#include "DriveList.h"
#include "MessageBoxes.h"
#include "ProgressThrottle.h"
#include "ScanJob.h"
#include "ScanPanel.h"
#include "ScanResults.h"
#include "TreeModel.h"

#include <QAction>
#include <QMainWindow>
#include <QTreeView>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tarvelo {

// What a scan and a dump ask of the machine and of the user. Empty ones get the real thing;
// tests put in their own.
struct TScanServices {
  // The folder picker (start: the folder to open at) and the dialog of a file to scan: a path,
  // or empty when cancelled.
  std::function<QString(QWidget* owner, const QString& start)> PickFolder;
  std::function<QString(QWidget* owner)> OpenDumpFile;
  std::function<TDiskSpace(const QString& mountPoint)> DiskSpace;
  // Whether this drive's volume may be read raw (the administrator test for its own device,
  // the relaunch switch not trusted).
  std::function<bool(const TDriveItem& drive)> CanReadVolume;
  // Called on the scan's thread with each new engine, before its scan.
  std::function<void(TNTFS_FILES& engine)> EngineCreated;
  // "Dump MFT File": whether this drive's volume may be read (the administrator test for its
  // own device, the relaunch switch trusted), and the save dialog (a path, or empty when
  // cancelled).
  std::function<bool(const TDriveItem& drive)> CanDumpVolume;
  std::function<QString(QWidget* owner)> SaveDumpFile;
};

// The window's parts that scans and dumps show themselves in and work with.
struct TScanWindow {
  QMainWindow* Window = nullptr;  // owns the dialogs and messages; its title names the source
  TScanPanel* Panel = nullptr;
  QWidget* panTop = nullptr;
  QWidget* panSearch = nullptr;  // disabled while a scan or a dump runs, as the actions are
  QAction* actScan = nullptr;
  QAction* actRestartAsAdmin = nullptr;
  QAction* mnuDumpMftFile = nullptr;
  QTreeView* vst = nullptr;  // a new tree takes its header's order
  TTreeModel* TreeModel = nullptr;
  std::function<QString(uint64_t bytes)> SizeText;
  std::function<QMessageBox::StandardButton(const TMessage& message)> Ask;
  std::function<bool(bool trustRelaunchSwitch)> IsRunningAsAdmin;
  QString CommandLineFolder;                  // the first positional parameter
  std::function<TScanOptions()> ScanOptions;  // what the user chose to leave out; none: nothing
};

class TScanController : public QObject, public TScanResults {
  Q_OBJECT
public:
  TScanController(TScanWindow window, TScanServices services);
  ~TScanController() override;

  TNTFS_FILES* Engine() const override { return ScanEngine.get(); }
  TFileEntry* Root() const override { return RootEntry; }
  const TFolderModel* Folders() const override { return FolderModel.get(); }
  const QString& RootPath() const override { return ScanRoot; }
  bool Ready() const override { return ResultsReady; }
  bool OfDrive() const override { return DriveResults; }
  bool ScanRunning() const override { return ScanJob->Running(); }

  // The Scan command for the drive box's item. For the folder item the sender tells where the
  // folder comes from: the Scan button asks for one, none (the automatic scan) takes the
  // command line's, any other (F5, the menu) scans ScanRoot again.
  void actScanExecute(QObject* sender);
  void btnCancelClick();
  // The command line's folder, scanned once, when the window has been shown.
  void ScanCommandLineFolder();
  // The engine's progress callback: percent from 0 to 100; the counts are not shown.
  void UpdateScanProgress(int percent, uint64_t records, uint64_t total);
  // The summary of the drive-box item: its drive and space, or the folder or file of the results.
  void UpdateSelectionSummary();
  // The root's total as summed is the base of the shares wherever the root shows less; a
  // drive's root shows the volume's used space, as the system reports it now.
  void ShowVolumeUsedSpace();
  // The measure of sizes that sums, sorts, shares and bars use: for the next scans, and for the
  // results shown when they have both (their tree is built again).
  void MeasureSizes(bool onDisk);
  // Whether a file of several names counts at its first name only: for the next scans, and
  // for the results shown (their tree is built again).
  void CountLinks(bool once);
  // Shows results in the tree and the summary: a scan's, or a table built for them elsewhere.
  void HandOver(TScanResult& result, bool driveScan);
  // The drive box built again for drives that were mounted or unmounted.
  void DrivesChanged(const std::vector<TDriveItem>& drives);
  // The whole table into the file at path, with the progress bar.
  void SaveFileList(const QString& path);
  // A drive's MFT into a dump file, on a thread of its own like a scan.
  void DumpMftFile();
  // Whether a close must wait: a running scan is cancelled and the window is closed once it has
  // stopped. Otherwise a running dump is stopped (its unfinished file goes with it).
  bool DeferClose();
  // Stops every job and releases the results, for the window's end.
  void Shutdown();

  // How long the last scan's parts took, for the benchmarks: the engine's Scan, the results on
  // the scan's thread, and their hand-over to the views.
  struct TScanTimings {
    double Scan = 0, Results = 0, HandOver = 0;
  };
  const TScanTimings& LastScanTimings() const { return Timings; }

signals:
  // Before the results go: whatever points into their table lets go of it.
  void Releasing();
  // A scan's results are in the tree, the summary and the status line.
  void ResultsShown();

private:
  friend class TWindowProbe;

  QString PickFolder();
  QString OpenSourceFileDialog();
  QString SaveDumpFileDialog();
  void StartScan(TScanRequest request, const QString& caption, bool mftMode, bool driveScan);
  void ScanFinished(TScanResult& result, std::exception_ptr error, const QString& caption, bool driveScan);
  void EndScanEarly();
  void ScanFailed(const QString& message);
  void ReleaseResults();
  void SetScanControls(bool scanning);
  void LoadTree();
  void ShowDriveSpace(const QString& mountPoint);
  void ShowNotFound(const TDiskSpace& space);
  // The results' totals changed by change(), the tree built again from them.
  void RebuildTree(const std::function<void()>& change);
  void DumpFinished(const QString& target, std::exception_ptr error);

  TScanWindow W;
  TScanServices Services;
  TScanPanel& Scan;
  TBackgroundJob* ScanJob;  // the running scan, if any
  TBackgroundJob* DumpJob;  // the running MFT dump, if any
  TProgressThrottle ProgressThrottle;
  // Called on the dump's thread after every chunk with the bytes written so far (tests).
  std::function<void(uint64_t written)> DumpProgressHook;

  std::unique_ptr<TNTFS_FILES> ScanEngine;
  std::unique_ptr<TFolderModel> FolderModel;  // of ScanEngine's table: goes before it
  TFileEntry* RootEntry = nullptr;
  QString ScanRoot;
  bool ResultsReady = false;
  bool DriveResults = false;
  bool SizesOnDisk = false;
  bool LinksOnce = false;
  int ResultsDriveItem = -1;  // the drive-box item whose results are shown
  bool AutoScanDone = false;
  bool CloseWhenScanStopped = false;
  TScanTimings Timings;
};

}  // namespace tarvelo

#pragma once
// What a scan does away from the GUI thread: create the engine for the source, scan, sum the
// totals, put the table into tree order, build the folder model and sort it once. The window
// takes the result over when the job has finished; until then no GUI code touches the table.
#include "BackgroundJob.h"
#include "FileTable.h"
#include "SourceKind.h"
#include "FolderModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvelo {

struct TScanRequest {
  // Folder: listed; Volume: the MFT of a mount point, a block device or an image; Dump.
  TSourceKind Kind = TSourceKind::Folder;
  QString Path;                      // kept lossless: non-UTF-8 bytes as U+DC80 + byte
  bool StayOnFileSystem = false;     // a folder scan: file systems mounted below are not entered
  std::vector<std::string> Exclude;  // Exclusions.h patterns, UTF-8
  bool SyncFirst = false;            // flush the mounted file system before its volume is read raw
  bool SizesOnDisk = false;          // the table sums and sorts by sizes on disk (it has both)
  bool LinksOnce = false;            // a file of several names counts at its first name only
  int SortColumn = 2;
  bool SortDescending = true;
  // Runs on the scan's thread before the scan (tests hold it there, or in an OnProgress of
  // their own, which keeps hearing the reports).
  std::function<void(TNTFS_FILES&)> EngineCreated;
};

struct TScanResult {
  std::unique_ptr<TNTFS_FILES> Engine;
  std::unique_ptr<TFolderModel> Folders;  // the folder model of Engine's table
  TFileEntry* Root = nullptr;             // the table's root folder; none when the table has none
  double ScanSeconds = 0;                 // the engine's Scan alone
  double ResultsSeconds = 0;              // what follows on the scan's thread: totals, tree order, folder model
  bool StoppedEarly = false;              // Scan ended because of a cancel
  QString Error;                          // not empty: the scan failed and Engine is released
};

// The work of the scan job: reports its status texts and progress through job, stops early when
// the job is cancelled (also before the engine exists), and leaves every error in the result;
// an MFT source that gives no table at all is an error too.
void RunScan(const TScanRequest& request, TScanResult& result, TBackgroundJob& job);

}  // namespace tarvelo

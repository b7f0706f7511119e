#pragma once
// The statistics page's work: the tables of the scan root's files, or of a folder's, built on a
// thread of their own when the page is shown (and again after a refresh of the live updates
// took deleted files out), handed to the lists in one go; "Show these files" for the selected
// extension.
#include "BackgroundJob.h"
#include "ScanResults.h"
#include "TypesPage.h"

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace tarvelo {

class TTypesController : public QObject {
  Q_OBJECT
public:
  // showFiles puts a search text into the file view and shows it.
  TTypesController(const TScanResults& results, TTypesPage& page, std::function<void(const QString&)> showFiles);
  ~TTypesController() override;

  // The page is shown: the tables are built unless they are already.
  void PageShown();
  // The statistics of this folder of the results (null: of the whole scan), built now.
  void ShowFolder(const TFileEntry* folder);
  // The live updates recomputed the totals: tables that are shown are built again.
  void Refreshed();
  // The results go: the build stops, the lists empty, the scope returns to the scan root.
  void Release();
  // Builds the tables (after the running build, when one runs).
  void Build();

  bool Built() const { return TablesBuilt; }
  bool Busy() const { return Job != nullptr; }
  // The wildcard "Show these files" puts into the file view for the selected row; empty when
  // the row is no extension a wildcard can name.
  QString SelectedPattern() const;
  void btnShowFilesClick();

private:
  void Finish(std::shared_ptr<TStatisticsResult> result, std::exception_ptr error);
  void ShowScope();
  void SelectionChanged();

  const TScanResults& Results;
  TTypesPage& Page;
  std::function<void(const QString&)> ShowFiles;
  std::unique_ptr<TBackgroundJob> Job;
  std::atomic<bool> Cancel{false};
  const TFileEntry* Scope = nullptr;
  std::shared_ptr<TStatisticsResult> Shown;  // of the lists
  bool TablesBuilt = false;
  bool BuildAgain = false;
};

}  // namespace tarvelo

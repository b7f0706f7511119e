#pragma once
// File > "Compare With Saved Scan..." and "Stop Comparing": a saved scan (an ncdu export, or
// whatever "Open Scan..." opens) loaded and compared with the results shown, on a thread of
// its own like a scan; then the views show its changes (the Change columns, the marks, the
// gone rows) and the scan panel the change of the current item, until Stop Comparing, or until
// the results go. Stopping gives the views back as they were: the same rows, columns and order.
#include "BackgroundJob.h"
#include "FilesModel.h"
#include "ItemSelection.h"
#include "MessageBoxes.h"
#include "ScanController.h"
#include "WindowComparison.h"

#include <QAction>
#include <QTreeView>
#include <functional>
#include <memory>

namespace tarvelo {

struct TCompareWindow {
  QMainWindow* Window = nullptr;
  TScanPanel* Panel = nullptr;
  QTreeView* vst = nullptr;
  TTreeModel* TreeModel = nullptr;
  QTreeView* vstFiles = nullptr;
  TFilesModel* FilesModel = nullptr;
  TItemSelection* Selection = nullptr;
  QAction* mnuCompare = nullptr;
  QAction* mnuStopComparing = nullptr;
  std::function<QString(uint64_t bytes)> SizeText;
  std::function<QMessageBox::StandardButton(const TMessage& message)> Ask;
};

class TCompareController : public QObject {
  Q_OBJECT
public:
  TCompareController(TScanController& scanner, TCompareWindow window);
  ~TCompareController() override;

  // Asks for a saved scan and starts loading and comparing it.
  void CompareWithSavedScan();
  // Compares with the saved scan at path (what the dialog chose).
  void StartComparison(const QString& path);
  void StopComparing();
  bool Comparing() const { return Shown != nullptr; }
  bool Busy() const { return Job != nullptr; }
  const TWindowComparison* Comparison() const { return Shown.get(); }

  // The results go (the comparison with them, a running one stops) or have come.
  void Release();
  void ResultsShown();
  // The scan panel's line of the current item's change.
  void UpdateSummary();

  // The open dialog: a path, or empty when cancelled. Empty: the real dialog (tests put in
  // their own).
  std::function<QString(QWidget* owner)> OpenDialog;

private:
  void Finished(std::shared_ptr<TWindowComparison> result, const QString& path, std::exception_ptr error);
  void ShowChangeColumns(bool show);
  void UpdateCommands();
  QString ChangeSummary() const;

  TScanController& Scanner;
  TCompareWindow W;
  std::unique_ptr<TBackgroundJob> Job;
  std::shared_ptr<const TWindowComparison> Shown;
  // Each view's order before the comparison, given back when it is sorted by Change at the end.
  struct TOrder {
    int Column = 2;
    Qt::SortOrder Order = Qt::DescendingOrder;
  } TreeOrder, FilesOrder;
};

}  // namespace tarvelo

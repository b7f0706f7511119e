#pragma once
// The treemap panel in the window: the picture of the results (or of the folder zoomed into)
// made again when the results, the zoom, the panel's size or the totals change; a tile's click
// selects its item in the tree (and in the file view when that page shows), a row's selection
// frames its tile; the zoom keys, the item menu on a tile, the hover's path and size, the legend.
#include "FilesModel.h"
#include "ItemActionsController.h"
#include "ItemSelection.h"
#include "LiveController.h"
#include "ScanController.h"
#include "TreeModel.h"
#include "TreemapRenderer.h"
#include "TreemapView.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace tarvelo {

// The window's parts that the treemap works with.
struct TTreemapWindow {
  QWidget* Window = nullptr;
  QTabWidget* Pages = nullptr;
  QWidget* TreePage = nullptr;
  QWidget* FilesPage = nullptr;
  QTreeView* vst = nullptr;
  TTreeModel* TreeModel = nullptr;
  QTreeView* vstFiles = nullptr;
  TFilesModel* FilesModel = nullptr;
  TItemSelection* Selection = nullptr;
  QAction* actShowTreemap = nullptr;
  QAction* actShowFreeSpace = nullptr;
  std::function<QString(uint64_t bytes)> SizeText;
  std::function<TDisplayUnit()> Unit;
  std::function<uint64_t()> FreeSpace;  // of the drive scanned; 0 for other results
};

class TTreemapController : public QObject {
  Q_OBJECT
public:
  TTreemapController(TTreemapWindow window, TScanController& scanner, TLiveController& live,
                     TItemActionsController& items);
  ~TTreemapController() override;

  QWidget* Panel() const { return PanelWidget; }
  TTreemapView* View() const { return MapView; }
  uint32_t ZoomRoot() const { return Root; }
  // Zooms into node (a folder or file group) and shows it; NoNode or 0: the root.
  void ZoomTo(uint32_t node);
  // Selects the item of tile in the views, as a click does.
  void SelectTile(size_t tile);
  const TTreemapRenderer& Renderer() const { return *Render; }
  double LastMilliseconds() const { return LastFrameMilliseconds; }

signals:
  void FrameShown();  // a new picture is on screen (tests, benchmarks)

private:
  void GiveRoom();
  void Release();
  void ResultsShown();
  void Schedule(int milliseconds = 0);
  void RequestFrame();
  void Hold();
  void FrameReady(std::shared_ptr<TTreemapFrame> frame);
  void SelectionChanged();
  void Hover(size_t tile);
  void Activate(size_t tile);
  void ZoomKey(int key);
  void ShowMenu(size_t tile, const QPoint& screen);
  void SelectNode(uint32_t node);
  uint32_t NodeOfEntry(const TFileEntry* entry) const;
  uint32_t FolderToZoom(uint32_t node) const;
  QString ItemText(uint32_t node) const;
  void ShowSummary();
  const TFolderModel* Nodes() const;

  TTreemapWindow W;
  TScanController& Scanner;
  TLiveController& Live;
  TItemActionsController& Items;
  QWidget* PanelWidget;
  TTreemapView* MapView;
  QLabel* Summary;
  TTreemapRenderer* Render;
  QTimer* ScheduleTimer;
  uint32_t Root = 0;
  uint64_t Free = 0;
  bool Wanted = false;  // a picture of the current state is still to be made
  size_t Hovered = TTreemapLayout::NoTile;
  double LastFrameMilliseconds = 0;
};

}  // namespace tarvelo

/*
 * Keeps a treemap panel in step with the scan results, the tree's selection and live updates. A
 * change that needs a new picture goes through Schedule, whose timer calls RequestFrame; that
 * hands the renderer a job, and the finished picture comes back through FrameReady. The renderer's
 * thread reads the same folder nodes as the window, so Hold or Release must stop it before those
 * nodes change or go. In the other direction a click on a tile selects its item in the tree, and
 * the selection's change signal then frames the tile.
 */
#include "TreemapController.h"

#include "ErrorReporting.h"
#include "FormatSize.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

constexpr int ResizeDelayMilliseconds = 40;
constexpr int MinShownHeight = 120;  // a drag of the splitter makes one picture at its end

QWidget* BuildLegend(QWidget* parent) {
  auto* legend = new QWidget(parent);
  legend->setObjectName(QStringLiteral("TreemapLegend"));
  auto* row = new QHBoxLayout(legend);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (int i = 0; i < TileCategoryCount; ++i) {
    const auto category = TTileCategory(i);
    auto* swatch = new QLabel(legend);
    swatch->setFixedSize(10, 10);
    // The colour is padded to six hex digits, as the style sheet needs: 0x80FF becomes #0080ff.
    swatch->setStyleSheet(QStringLiteral("background: #%1; border: 1px solid #404040;")
                              .arg(TileCategoryColour(category), 6, 16, QLatin1Char('0')));
    auto* name = new QLabel(QString::fromLatin1(TileCategoryShortName(category)), legend);
    name->setToolTip(QString::fromLatin1(TileCategoryName(category)));
    row->addWidget(swatch);
    row->addWidget(name);
  }
  row->addStretch(1);
  return legend;
}

}  // namespace

TTreemapController::TTreemapController(TTreemapWindow window, TScanController& scanner, TLiveController& live,
                                       TItemActionsController& items)
    : W(std::move(window)), Scanner(scanner), Live(live), Items(items) {
  PanelWidget = new QWidget;
  PanelWidget->setObjectName(QStringLiteral("panTreemap"));
  auto* column = new QVBoxLayout(PanelWidget);
  column->setContentsMargins(0, 2, 0, 0);
  column->setSpacing(2);
  MapView = new TTreemapView(PanelWidget);
  column->addWidget(MapView, 1);
  auto* bar = new QHBoxLayout;
  Summary = new QLabel(PanelWidget);
  Summary->setObjectName(QStringLiteral("lblTreemapItem"));
  Summary->setTextFormat(Qt::PlainText);
  Summary->setMinimumWidth(50);
  // A long path must not widen the panel: with Ignored the label's text has no say in the width,
  // and the layout gives it what the legend leaves.
  Summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(Summary, 1);
  bar->addWidget(BuildLegend(PanelWidget));
  column->addLayout(bar);
  PanelWidget->setVisible(W.actShowTreemap->isChecked());

  Render = new TTreemapRenderer(this);
  ScheduleTimer = new QTimer(this);
  ScheduleTimer->setSingleShot(true);
  connect(ScheduleTimer, &QTimer::timeout, this, &TTreemapController::RequestFrame);
  connect(Render, &TTreemapRenderer::Ready, this, &TTreemapController::FrameReady);

  connect(W.actShowTreemap, &QAction::toggled, this, [this](bool on) {
    PanelWidget->setVisible(on);
    if (on) GiveRoom();
    if (on) Schedule();
  });
  connect(W.actShowFreeSpace, &QAction::toggled, this, [this] { Schedule(); });
  connect(&Scanner, &TScanController::Releasing, this, &TTreemapController::Release);
  connect(&Scanner, &TScanController::ResultsShown, this, &TTreemapController::ResultsShown);
  // The tree's sort reorders the children that a running layout walks; live updates change the
  // totals and marks it reads.
  connect(W.TreeModel, &QAbstractItemModel::layoutAboutToBeChanged, this, &TTreemapController::Hold);
  // Only a picture that Hold interrupted, or that was still due, is made again; a sort after a
  // finished picture leaves it as it is.
  connect(W.TreeModel, &QAbstractItemModel::layoutChanged, this, [this] {
    if (Wanted) Schedule();
  });
  connect(&Live, &TLiveController::Changing, this, &TTreemapController::Hold);
  connect(&Live, &TLiveController::MarksShown, MapView, &TTreemapView::UpdateDeletedMarks);
  connect(&Live, &TLiveController::Refreshed, this, [this] {
    Free = W.FreeSpace();
    Schedule();
  });
  connect(W.Selection, &TItemSelection::Changed, this, &TTreemapController::SelectionChanged);
  connect(MapView, &TTreemapView::Resized, this, [this] { Schedule(ResizeDelayMilliseconds); });
  connect(MapView, &TTreemapView::TileClicked, this, &TTreemapController::SelectTile);
  connect(MapView, &TTreemapView::TileActivated, this, &TTreemapController::Activate);
  connect(MapView, &TTreemapView::TileMenu, this, &TTreemapController::ShowMenu);
  connect(MapView, &TTreemapView::ZoomKey, this, &TTreemapController::ZoomKey);
  connect(MapView, &TTreemapView::HoverTile, this, &TTreemapController::Hover);
}

// Waits until the renderer's thread is idle; the renderer itself is a child object and goes only
// later, in QObject's destructor.
TTreemapController::~TTreemapController() { Render->Hold(); }

// The nodes that may be read now, or null while a scan runs, before results are ready or when they
// are empty. Callers test for null first, so a late click or timer does nothing then.
const TFolderModel* TTreemapController::Nodes() const {
  const TFolderModel* nodes = Scanner.Folders();
  return Scanner.Ready() && !Scanner.ScanRunning() && nodes && !nodes->Empty() ? nodes : nullptr;
}

void TTreemapController::GiveRoom() {
  // Shown for the first time (no height kept): two fifths of the room, not a sliver.
  auto* splitter = qobject_cast<QSplitter*>(PanelWidget->parentWidget());
  if (!splitter || splitter->count() < 2) return;
  const QList<int> sizes = splitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  // With sizes 600 and 0 the panel gets 240 and the first part keeps 360. A panel of 120 or more
  // is left as it is, and so is a splitter with 240 or less in all.
  if (sizes.value(1) < MinShownHeight && total > 2 * MinShownHeight)
    splitter->setSizes({total - total * 2 / 5, total * 2 / 5});
}

// Forgets the results that are about to go. The renderer is held first, so that its thread no
// longer reads the nodes, and the timer is stopped so that no pending request starts it again.
void TTreemapController::Release() {
  Render->Hold();
  ScheduleTimer->stop();
  Wanted = false;
  Root = 0;
  Hovered = TTreemapLayout::NoTile;
  MapView->ClearFrame();
  MapView->setToolTip({});
  Summary->clear();
}

void TTreemapController::ResultsShown() {
  Root = 0;
  Free = W.FreeSpace();
  Schedule();
}

void TTreemapController::Hold() {
  // Busy has to be asked before the renderer's Hold, which empties the queue and waits for the
  // thread; afterwards it would be false and the dropped picture would not be made again.
  if (Render->Busy()) Wanted = true;
  Render->Hold();
}

void TTreemapController::Schedule(int milliseconds) {
  Wanted = true;
  // A delay restarts the timer, so a row of resizes 10 ms apart gives one request, 40 ms after the
  // last. Without a delay a running timer is left alone, and several changes in one turn of the
  // event loop share a request.
  if (!ScheduleTimer->isActive() || milliseconds > 0) ScheduleTimer->start(milliseconds);
}

void TTreemapController::RequestFrame() {
  const TFolderModel* nodes = Nodes();
  // Wanted stays set when nothing can be drawn yet; showing or resizing the panel schedules again.
  if (!nodes || !PanelWidget->isVisible() || MapView->width() <= 0 || MapView->height() <= 0) return;
  TTreemapJob job;
  job.Nodes = nodes;
  // A zoom root beyond the nodes falls back to the whole, and free space is drawn only there, as
  // it belongs to the drive and not to a folder.
  job.Root = Root < nodes->Count() ? Root : 0;
  job.Size = MapView->size();
  job.FreeSpace = job.Root == 0 && W.actShowFreeSpace->isChecked() ? Free : 0;
  job.Picture.Unit = W.Unit();
  job.Picture.Font = MapView->font();
  job.Picture.Threads = unsigned(std::max(1, QThread::idealThreadCount()));
  Render->Request(job);
  Wanted = false;
}

void TTreemapController::FrameReady(std::shared_ptr<TTreemapFrame> frame) {
  // A picture of other nodes than the present ones is dropped: its tiles' node numbers would name
  // the wrong items.
  if (!Nodes() || frame->Nodes != Nodes()) return;
  LastFrameMilliseconds = frame->Milliseconds;
  MapView->SetFrame(std::move(frame));
  SelectionChanged();
  emit FrameShown();
}

// Finds the node of an entry by walking down from the root, one level for each parent of the
// entry. The root's own entry gives 0; an entry that does not hang under the root is not found at
// the first step and gives NoNode.
uint32_t TTreemapController::NodeOfEntry(const TFileEntry* entry) const {
  const TFolderModel* nodes = Nodes();
  if (!nodes || !entry) return TFolderModel::NoNode;
  std::vector<const TFileEntry*> path;  // the entry up to the root's
  for (const TFileEntry* e = entry; e && e != nodes->Entry(0); e = e->Parent) path.push_back(e);
  uint32_t at = 0;
  while (!path.empty()) {
    const TFileEntry* want = path.back();
    uint32_t found = TFolderModel::NoNode;
    // A file may sit one level deeper than its parent entry says, inside a file group, so a
    // group's children are searched too when a file is wanted; the walk then goes on from the
    // file's node, not the group's.
    for (uint32_t row = 0; row < nodes->ChildCount(at) && found == TFolderModel::NoNode; ++row) {
      const uint32_t child = nodes->Child(at, row);
      if (nodes->Entry(child) == want) found = child;
      else if (nodes->IsFileGroup(child) && !want->IsFolder())
        for (uint32_t r = 0; r < nodes->ChildCount(child); ++r)
          if (nodes->Entry(nodes->Child(child, r)) == want) found = nodes->Child(child, r);
    }
    if (found == TFolderModel::NoNode) return TFolderModel::NoNode;
    at = found;
    path.pop_back();
  }
  return at;
}

QString TTreemapController::ItemText(uint32_t node) const {
  const TFolderModel* nodes = Nodes();
  if (!nodes || node >= nodes->Count() || !Scanner.Engine()) return {};
  const TFileEntry* e = nodes->Entry(node);
  // A group's record names its folder: the tree's "[n Files in path]" says what it is.
  const QString path =
      nodes->IsFileGroup(node) ? W.TreeModel->NameText(node) : QString::fromStdU16String(Scanner.Engine()->FullPath(e));
  return path + QStringLiteral(" \u2014 ") + W.SizeText(TileSize(*e));
}

void TTreemapController::ShowSummary() {
  const TTreemapFrame* frame = MapView->Frame();
  QString text;
  // The tile under the pointer goes before the selected item; with neither, the line is emptied.
  if (frame && Hovered < frame->Layout.Tiles().size()) {
    const TTreemapTile& t = frame->Layout.Tiles()[Hovered];
    text = t.Kind == TTileKind::FreeSpace ? QStringLiteral("Free space \u2014 ") + W.SizeText(Free) : ItemText(t.Node);
  } else if (MapView->SelectedNode() != TFolderModel::NoNode) {
    text = ItemText(MapView->SelectedNode());
  }
  Summary->setText(text);
}

void TTreemapController::SelectionChanged() {
  uint32_t node = W.Selection->Node();
  if (node == TFolderModel::NoNode && W.Selection->Entry()) node = NodeOfEntry(W.Selection->Entry());
  MapView->SetSelectedNode(node);
  MapView->SetSelectionText(node == TFolderModel::NoNode ? QString() : ItemText(node));
  ShowSummary();
}

void TTreemapController::Hover(size_t tile) {
  Hovered = tile;
  const TTreemapFrame* frame = MapView->Frame();
  // Must come before the tooltip, which takes its text from the summary line.
  ShowSummary();
  MapView->setToolTip(frame && tile < frame->Layout.Tiles().size() ? Summary->text() : QString());
}

void TTreemapController::SelectTile(size_t tile) {
  const TTreemapFrame* frame = MapView->Frame();
  if (!frame || tile >= frame->Layout.Tiles().size()) return;
  const TTreemapTile& t = frame->Layout.Tiles()[tile];
  if (t.Kind != TTileKind::FreeSpace) SelectNode(t.Node);
}

void TTreemapController::SelectNode(uint32_t node) {
  const TFolderModel* nodes = Nodes();
  if (!nodes || node >= nodes->Count()) return;
  // The tree first, its path opened, the file group too.
  for (uint32_t n = nodes->Parent(node); n != TFolderModel::NoNode; n = nodes->Parent(n))
    W.vst->expand(W.TreeModel->IndexOf(n));
  const QModelIndex index = W.TreeModel->IndexOf(node);
  W.vst->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  W.vst->scrollTo(index);
  QWidget* page = W.Pages->currentWidget();
  if (page == W.FilesPage) {
    const TEntryList& rows = W.FilesModel->Rows();
    const auto at = std::find(rows.begin(), rows.end(), nodes->Entry(node));
    if (at != rows.end()) {
      const QModelIndex row = W.FilesModel->index(int(at - rows.begin()), 0);
      W.vstFiles->selectionModel()->setCurrentIndex(row,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      W.vstFiles->scrollTo(row);
      return;
    }
  }
  // An item that the shown page does not list is shown in the tree, which the item actions
  // then follow.
  if (page != W.TreePage) W.Pages->setCurrentWidget(W.TreePage);
}

uint32_t TTreemapController::FolderToZoom(uint32_t node) const {
  const TFolderModel* nodes = Nodes();
  if (!nodes || node >= nodes->Count()) return TFolderModel::NoNode;
  // A file opens its folder (the folder of its group).
  while (node != TFolderModel::NoNode && nodes->ChildCount(node) == 0) node = nodes->Parent(node);
  // Say folder 5 holds group 8 with file 9: from root 0 the file leads to 5, and once 5 is the
  // zoom root it leads to 8, one step deeper.
  if (node != TFolderModel::NoNode && nodes->IsFileGroup(node) && nodes->Parent(node) != Root)
    node = nodes->Parent(node);
  return node;
}

void TTreemapController::ZoomTo(uint32_t node) {
  const TFolderModel* nodes = Nodes();
  const uint32_t root = !nodes || node == TFolderModel::NoNode || node >= nodes->Count() ? 0 : node;
  if (root == Root) return;
  Root = root;
  Schedule();
}

void TTreemapController::Activate(size_t tile) {
  const TTreemapFrame* frame = MapView->Frame();
  if (!frame || tile >= frame->Layout.Tiles().size()) return;
  const TTreemapTile& t = frame->Layout.Tiles()[tile];
  if (t.Kind == TTileKind::FreeSpace) return;
  const uint32_t folder = FolderToZoom(t.Node);
  if (folder != TFolderModel::NoNode) ZoomTo(folder);
}

void TTreemapController::ZoomKey(int key) {
  const TFolderModel* nodes = Nodes();
  if (!nodes) return;
  if (key == Qt::Key_Home) return ZoomTo(0);
  if (key == Qt::Key_Backspace) return ZoomTo(Root == 0 ? 0 : nodes->Parent(Root));
  const uint32_t folder = FolderToZoom(MapView->SelectedNode());
  if (folder != TFolderModel::NoNode) ZoomTo(folder);
}

void TTreemapController::ShowMenu(size_t tile, const QPoint& screen) {
  // The menu acts on the selection, so the tile's item must be selected first.
  SelectTile(tile);
  RunCommand(W.Window, [&] { Items.ShowSelectionMenu(screen); });
}

}  // namespace tarvelo

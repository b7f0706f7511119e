// The window's creation, layout, first show and destruction.
#include "TarveloMain.h"

#include "DriveCombo.h"
#include "FilesDelegate.h"
#include "MaxFilesBox.h"
#include "Pictures.h"
#include "ProductInfo.h"
#include "AdminTest.h"
#include "ColumnTable.h"
#include "Relaunch.h"
#include "TreeDelegate.h"
#include "TreeView.h"
#include "TextContrast.h"
#include "TopPanel.h"
#include "ViewSetup.h"
#include "WindowFit.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

// Builds the main window in a fixed order, shows it and takes it down. FormCreate makes the
// settings object first, because the panels ask it for a web address, then the layout, the option
// objects and the controllers, and only then attaches the settings and connects the handlers.
// Callbacks handed out on the way capture the window and look up Scanner, Actions or TypesView
// when called, so they can be made before those objects exist. The first showEvent places the
// window, restores the settings and queues FormActivate; the destructor saves the settings and
// shuts the scanner down.
constexpr QSize DesignClientSize(991, 596);
// The narrowest window is what its controls need (the search panel's, about 720 pixels); the
// top panels give way down to that.
constexpr int MinimumWindowHeight = 250;

}  // namespace

// A test that the context leaves empty gets its default here, and one that is set is kept. This
// has to precede FormCreate, which calls IsRunningAsAdmin for the warning panel and hands
// Context.Scan to the scan controller.
TfrmTarveloMain::TfrmTarveloMain(TStartupContext context, QWidget* parent)
    : QMainWindow(parent), Context(std::move(context)) {
  setObjectName(QStringLiteral("frmTarveloMain"));
  if (!Context.IsRunningAsAdmin)
    Context.IsRunningAsAdmin = [this](bool trust) {
      // Reads Context.Drives at the time of the call, so a list replaced later by FollowMountTable
      // is the one tested.
      return tarvelo::IsRunningAsAdmin(Context.CmdLine, trust, Context.Drives);
    };
  TScanServices& scan = Context.Scan;
  // Holds its own copy of the command line instead of the window, and tests just the one drive
  // asked about, without trusting the relaunch switch.
  if (!scan.CanReadVolume)
    scan.CanReadVolume = [cmdLine = Context.CmdLine](const TDriveItem& drive) {
      return tarvelo::IsRunningAsAdmin(cmdLine, false, {drive});
    };
  // The treemap's free-space callback calls DiskSpace without testing it, so it must not stay
  // empty.
  if (!scan.DiskSpace) scan.DiskSpace = QueryDiskSpace;
  // The same test as for reading, but with the relaunch switch trusted, so the two can answer
  // differently for one drive.
  if (!scan.CanDumpVolume)
    scan.CanDumpVolume = [cmdLine = Context.CmdLine](const TDriveItem& drive) {
      return tarvelo::IsRunningAsAdmin(cmdLine, true, {drive});
    };
  FormCreate();
}

// FormDestroy runs while all members still exist. After it the controllers go in reverse order of
// declaration, so TypesView, Treemap and Compare are gone before the Scanner they were given, and
// the child widgets go last, with the base class.
TfrmTarveloMain::~TfrmTarveloMain() { FormDestroy(); }

void TfrmTarveloMain::FormCreate() {
  // Must exist before BuildLayout, whose product panel and About page read MakerWebSite from it.
  Settings = std::make_unique<TSettingsController>(Context.IniFileName);
  // Both item delegates made in BuildPages take a reference to this object, so it comes before the
  // layout.
  FileAssociations = std::make_unique<TFileAssociationDetails>();
  BuildLayout();
  Choices = new TScanChoices(this, Settings->Store(), Menu.mnuOptions);
  Sizes = new TSizeChoices(this, Menu.mnuOptions);
  PrepareMaxFilesEntries(Search.cbMaxFiles);
  Product.imLogo->setPixmap(Picture(QStringLiteral("logo"), 64));
  About.imAboutLogo->setPixmap(Picture(QStringLiteral("logo"), 80));
  About.OtherSoftwareImage->setPixmap(Picture(QStringLiteral("other-software"), 48));
  // The rights alone decide whether the panel shows; whether its explanation shows is left to
  // UpdateWarningPanel.
  Warning.panWarning->setVisible(!Context.IsRunningAsAdmin(true));
  setWindowTitle(ProductCaption);
  // Done before the handlers are connected, so this change of page does not reach pcPagesChange.
  pcPages->setCurrentWidget(tsTree);
  BuildDriveBox(Scan.cbDrive, Context.Drives);
  CreateControllers();
  const TMainActions& a = *Actions;
  // Everything listed must have been created by now. RestoreSettings is called only at the first
  // show, when the connections below are in place, so an action it toggles reaches them too.
  Settings->Attach({this,
                    {a.actDisplayBytes, a.actDisplayDynamic, a.actDisplayGB, a.actDisplayKB, a.actDisplayMB,
                     a.actWindowsContextMenu, a.actRunAsAdmin, a.actShowTreemap, a.actShowFreeSpace,
                     Warning.cbDontShowWarning, Search.rbMatchFilename, Search.rbMatchPath,
                     Choices->actStayOnFileSystem, Sizes->actSizesApparent, Sizes->actSizesOnDisk, Sizes->actLinksOnce},
                    vst,
                    vstFiles,
                    Search.cbMaxFiles,
                    pcPages,
                    splTreemap});
  if (!Context.StartupNote.isEmpty()) Scan.lblStatus->setText(Context.StartupNote);
  // Also as the settings restore the option's state, before any results.
  ShowDiskColumns(false);
  // Switched on over results whose disk sizes are unknown, the columns appear but the sort stays
  // as it is. Switched on without results, or switched off, both headers go through
  // FollowMeasureInSort.
  connect(Sizes->actSizesOnDisk, &QAction::toggled, this, [this](bool onDisk) {
    ShowDiskColumns(onDisk);
    Scanner->MeasureSizes(onDisk);
    // Not to a column that these results leave empty.
    if (onDisk && Scanner->Engine() && !Scanner->Engine()->DiskSizesKnown) return;
    FollowMeasureInSort(vst->header(), TreeDiskColumn, onDisk);
    FollowMeasureInSort(vstFiles->header(), FileDiskColumn, onDisk);
  });
  connect(Sizes->actLinksOnce, &QAction::toggled, Scanner.get(), &TScanController::CountLinks);
  ConnectHandlers();
}

// Size on Disk, while the sizes on disk are in use: beside Size, else hidden and last, where the
// other columns' places leave it.
void TfrmTarveloMain::ShowDiskColumns(bool show) {
  for (auto [view, column] : {std::pair{vst, TreeDiskColumn}, std::pair{vstFiles, FileDiskColumn}}) {
    QHeaderView* header = view->header();
    // A column already in the wanted state is left alone, which keeps the place and width it has.
    if (header->isSectionHidden(column) == !show) continue;
    const int size = header->visualIndex(SizeColumn);
    const int at = header->visualIndex(column);
    // The target allows for the column being taken out first. With Size at 1 and the disk column
    // at 6, it goes to 2. With the disk column at 0 and Size at 3, its removal shifts Size to 2,
    // so target 3 is right beside it.
    header->moveSection(at, show ? (at > size ? size + 1 : size) : header->count() - 1);
    header->setSectionHidden(column, !show);
    const int width = view == vst ? TreeColumns[column].Width : FileColumns[column].Width;
    // Tested after unhiding, because a hidden section reports size 0. Only a section narrower than
    // the minimum gets the table's width; a usable width is kept.
    if (show && header->sectionSize(column) < header->minimumSectionSize()) header->resizeSection(column, width);
  }
}

void TfrmTarveloMain::BuildLayout() {
  // The second family serves where the first is not installed. The size is in pixels, so it does
  // not follow the desktop's font resolution as points would.
  QFont font(QStringList{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);
  // The window's light blue, unless the desktop's palette is a dark one.
  if (!IsDarkPalette(palette())) {
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgb(WindowColour));
    setPalette(background);
  }

  Actions = new TMainActions(this);
  // A shortcut works only for an action that belongs to a widget; adding them to the window makes
  // them work throughout it.
  addActions(Actions->All());
  Menu = BuildMainMenu(menuBar(), *Actions);
  // These entries are not part of TMainActions, so they are added by hand. ConnectCommands names
  // the same three for the search box; another entry with a shortcut belongs in both lists.
  addActions({Menu.mnuNewInstance, Menu.mnuDumpMftFile, Menu.mnuExit});

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  Warning = BuildWarningPanel(central, Actions->actRestartAsAdmin);
  column->addWidget(Warning.panWarning);
  column->addWidget(BuildTopPanel());
  splTreemap = new QSplitter(Qt::Vertical, central);
  splTreemap->setObjectName(QStringLiteral("splTreemap"));
  // Dragging the handle cannot squeeze a pane down to nothing.
  splTreemap->setChildrenCollapsible(false);
  splTreemap->addWidget(BuildPages());
  column->addWidget(splTreemap, 1);
  setCentralWidget(central);

  // moveEvent and resizeEvent restart this timer without testing it. Being single-shot, it fires
  // once, 150 ms after the last of them.
  SizeMoveTimer = new QTimer(this);
  SizeMoveTimer->setSingleShot(true);
  SizeMoveTimer->setInterval(150);

  setMinimumSize(minimumSizeHint().width(), MinimumWindowHeight);
  // The design size excludes the menu bar, so its height is added: with a bar of 24 pixels the
  // window becomes 991 by 620.
  resize(DesignClientSize + QSize(0, menuBar()->sizeHint().height()));
}

QWidget* TfrmTarveloMain::BuildTopPanel() {
  Scan = BuildScanPanel(nullptr);
  Product = BuildProductPanel(nullptr, Settings->MakerWebSite());
  // The callbacks read the Product member when called, so it is filled before the panel is made.
  panTop = new TTopPanel(
      Scan.panScan, Product.panProduct, [this](int width) { return FitProductPanel(Product, width); },
      [this] { return SmallestProductPanel(Product); });
  panTop->setObjectName(QStringLiteral("panTop"));
  panTop->setFixedHeight(77);
  return panTop;
}

QWidget* TfrmTarveloMain::BuildPages() {
  // Made without a parent; the splitter in BuildLayout takes it over.
  pcPages = new QTabWidget;
  pcPages->setObjectName(QStringLiteral("pcPages"));
  tsTree = new QWidget;
  tsFiles = new QWidget;
  tsTypes = new QWidget;
  tsAbout = new QWidget;
  pcPages->addTab(tsTree, QStringLiteral("Tree View"));
  pcPages->addTab(tsFiles, QStringLiteral("File View"));
  pcPages->addTab(tsTypes, QStringLiteral("File Types"));
  pcPages->addTab(tsAbout, QStringLiteral("About"));

  vst = new TTreeView(tsTree);
  vst->setObjectName(QStringLiteral("vst"));
  pImages = FolderImages();
  TreeModel = new TTreeModel(vst);
  // The model asks for the text each time instead of storing it, so a change of unit needs only a
  // repaint.
  TreeModel->SizeText = [this](uint64_t bytes) { return FormatSize(bytes); };
  vst->setModel(TreeModel);
  auto* treeDelegate = new TTreeDelegate(pImages, *FileAssociations, vst);
  // Runs long after this function, when Scanner exists. Scanner itself is not tested, so no path
  // may be asked for before CreateControllers; without results the path is empty.
  treeDelegate->FullPathOf = [this](uint32_t node) {
    const TNTFS_FILES* engine = Scanner->Engine();
    return engine ? QString::fromStdU16String(engine->FullPath(TreeModel->Nodes().Entry(node))) : QString();
  };
  vst->setItemDelegate(treeDelegate);
  // Follows setModel, because a header has no sections until its view has a model.
  ConfigureView(vst, TreeColumns);
  auto* treePage = new QVBoxLayout(tsTree);
  treePage->setContentsMargins(0, 0, 0, 0);
  treePage->addWidget(vst);

  Search = BuildSearchPanel(tsFiles);
  vstFiles = new QTreeView(tsFiles);
  vstFiles->setObjectName(QStringLiteral("vstFiles"));
  FilesModel = new TFilesModel(vstFiles);
  vstFiles->setModel(FilesModel);
  vstFiles->setItemDelegate(new TFilesDelegate(*FileAssociations, vstFiles));
  ConfigureView(vstFiles, FileColumns);
  auto* filesPage = new QVBoxLayout(tsFiles);
  filesPage->setContentsMargins(0, 0, 0, 0);
  filesPage->setSpacing(0);
  filesPage->addWidget(Search.panSearch);
  filesPage->addWidget(vstFiles, 1);

  Types = BuildTypesPage(tsTypes, [this](uint64_t bytes) { return FormatSize(bytes); });
  About = BuildAboutPage(tsAbout, Settings->MakerWebSite());
  return pcPages;
}

// The order follows the constructors: Scanner comes first, since the others take a reference to
// it, then Live, which ItemActions and Treemap need, then ItemActions, which Treemap needs.
void TfrmTarveloMain::CreateControllers() {
  Selection = new TItemSelection(this);
  TScanWindow parts;
  parts.Window = this;
  parts.Panel = &Scan;
  parts.panTop = panTop;
  parts.panSearch = Search.panSearch;
  parts.actScan = Actions->actScan;
  parts.actRestartAsAdmin = Actions->actRestartAsAdmin;
  parts.mnuDumpMftFile = Menu.mnuDumpMftFile;
  parts.vst = vst;
  parts.TreeModel = TreeModel;
  parts.SizeText = [this](uint64_t bytes) { return FormatSize(bytes); };
  parts.Ask = [this](const TMessage& message) { return Ask(message); };
  parts.IsRunningAsAdmin = Context.IsRunningAsAdmin;
  parts.CommandLineFolder = Context.CmdLine.GetCmdParam(1);
  // Asked for through a callback, so the scanner gets the choices as they stand at that moment.
  parts.ScanOptions = [this] { return Choices->Options(); };
  // The parts are moved away here and must not be read afterwards.
  Scanner = std::make_unique<TScanController>(std::move(parts), Context.Scan);
  FileView = std::make_unique<TFileViewController>(*Scanner, Search, vstFiles, FilesModel, Actions->actScan);
  Live = std::make_unique<TLiveController>(*Scanner, TreeModel, std::vector<QAbstractItemView*>{vst, vstFiles},
                                           Context.LiveUpdates);
  TItemActionsWindow items;
  items.Window = this;
  items.Actions = Actions;
  items.vst = vst;
  items.vstFiles = vstFiles;
  items.TreeModel = TreeModel;
  items.FilesModel = FilesModel;
  items.Selection = Selection;
  items.SizeText = [this](uint64_t bytes) { return FormatSize(bytes); };
  items.TerminalSetting = [this] { return Settings->Terminal(); };
  items.MessageHook = Context.MessageHook;
  // TypesView is created further down; the lambda reaches for it only when the statistics are
  // asked for.
  items.FolderStatistics = [this](const TFileEntry* folder) {
    pcPages->setCurrentWidget(tsTypes);
    TypesView->ShowFolder(folder);
  };
  ItemActions = std::make_unique<TItemActionsController>(std::move(items), *Scanner, *Live, Context.Deletion);
  // Filled by position, so the order must match the struct's. Neighbours of one type, such as
  // tsTree and tsFiles, could be swapped without a compiler error.
  const TTreemapWindow map{this,
                           pcPages,
                           tsTree,
                           tsFiles,
                           vst,
                           TreeModel,
                           vstFiles,
                           FilesModel,
                           Selection,
                           Actions->actShowTreemap,
                           Actions->actShowFreeSpace,
                           [this](uint64_t bytes) { return FormatSize(bytes); },
                           [this] { return Actions->DisplayUnit(); },
                           [this]() -> uint64_t {
                             // Results that are not of a whole drive, or an empty root path, count
                             // as no free space; otherwise the figure is queried afresh at each
                             // call.
                             if (!Scanner->OfDrive() || Scanner->RootPath().isEmpty()) return 0;
                             return Context.Scan.DiskSpace(Scanner->RootPath()).Free;
                           }};
  Treemap = std::make_unique<TTreemapController>(map, *Scanner, *Live, *ItemActions);
  // Becomes pane 1, below the pages that BuildLayout added as pane 0; the stretch factors go by
  // these indexes.
  splTreemap->addWidget(Treemap->Panel());
  splTreemap->setStretchFactor(0, 3);
  splTreemap->setStretchFactor(1, 2);
  TypesView = std::make_unique<TTypesController>(*Scanner, Types, [this](const QString& pattern) {
    Search.edFileSearch->setText(pattern);
    pcPages->setCurrentWidget(tsFiles);
  });
  connect(TypesView.get(), &TTypesController::HighlightChanged, Treemap.get(), &TTreemapController::SetHighlight);
  Snapshots = std::make_unique<TSnapshotCommands>(
      *Scanner, TSnapshotWindow{this, &Scan, FilesModel, [this](const TMessage& message) { return Ask(message); }});
  Compare = std::make_unique<TCompareController>(
      *Scanner, TCompareWindow{this, &Scan, vst, TreeModel, vstFiles, FilesModel, Selection, Menu.mnuCompare,
                               Menu.mnuStopComparing, [this](uint64_t bytes) { return FormatSize(bytes); },
                               [this](const TMessage& message) { return Ask(message); }});
}

// A window can be shown many times; the flag keeps placement, restoring and the start-up scan to
// the first.
void TfrmTarveloMain::showEvent(QShowEvent* event) {
  if (!FirstShown) {
    FirstShown = true;
    if (const QScreen* s = screen()) {
      const QRect free = s->availableGeometry();
      // The minimum size hint wins over the fit, so on a very small screen the window may be
      // larger than the free area.
      resize(FittedWindowSize(size(), free).expandedTo(minimumSizeHint()));
      // Subtracts the window's own centre from the screen's. A free area of 1920 by 1040 at the
      // origin has its centre at (959, 519), a window of 991 by 620 at (495, 309), so it moves to
      // (464, 210).
      move(free.center() - rect().center());
    }
    // Comes after the default size and place, so that whatever the settings apply to the window
    // has the last word. FormShow follows because it reads restored check boxes.
    Settings->RestoreSettings(Context.CmdLine.GetCmdSwitch(CascadeSwitch));
    FormShow();
  }
  QMainWindow::showEvent(event);
}

void TfrmTarveloMain::FormShow() {
  Scanner->UpdateSelectionSummary();
  UpdateWarningPanel();
  // Brings the file managers' entries in line with the restored option at each start. A failure is
  // not reported here, only by the menu command.
  UpdateExplorerContextMenu(Actions->actWindowsContextMenu->isChecked());
  // The command-line folder is scanned once, when the window is shown and the events of its
  // showing are done.
  QTimer::singleShot(0, this, &TfrmTarveloMain::FormActivate);
}

void TfrmTarveloMain::FormDestroy() {
  // closeEvent normally saves; this covers a window destroyed without having been closed.
  if (!Settings->Saved()) Settings->SaveSettings();
  Settings->WriteFile();
  // Comes while the widgets and the other controllers still exist.
  Scanner->Shutdown();
}

}  // namespace tarvelo

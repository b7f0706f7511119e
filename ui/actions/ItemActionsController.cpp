// The actions on the selected items of either view: open, explore, terminal, copy path,
// delete, properties, the right-click menu; what a deletion removed marked in the views.
#include "ItemActionsController.h"

#include "ErrorReporting.h"
#include "Launch.h"
#include "LiveMarks.h"
#include "TextConv.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <unordered_set>

namespace tarvelo {

namespace {

// ShowSelectionMenu gives these ids to its added entries and recognises the chosen one by them, so
// each must be unique.
constexpr int ExtraCommandPrompt = 12345000, ExtraCopyPath = 12345001, ExtraExplorer = 12345002,
              ExtraStatistics = 12345003;
// Up to and including this many items start without a question.
constexpr int MostProgramsWithoutAsking = 5;

// Right-clicks and the menu key of a view, handed to its popup handler (keyboard: at the
// current row).
class TPopupFilter : public QObject {
public:
  // Parented to the view, which deletes it. The menu key is delivered to the focused view and a
  // click on a row to the viewport, hence the two installations.
  TPopupFilter(QAbstractItemView* view, std::function<void(const QPoint&, bool keyboard)> handler)
      : QObject(view), Handler(std::move(handler)) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    Viewport = view->viewport();
  }
  // A handled menu request is consumed by returning true; without that the view or a parent could
  // answer it a second time.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    auto* menu = static_cast<QContextMenuEvent*>(event);
    const bool keyboard = menu->reason() == QContextMenuEvent::Keyboard;
    // A click reaches the view itself only from elsewhere (the header): not an item's menu.
    if (!keyboard && watched != Viewport) return false;
    Handler(menu->pos(), keyboard);
    return true;
  }

private:
  std::function<void(const QPoint&, bool)> Handler;
  // Serves only as an identity to compare with the watched object.
  QObject* Viewport;
};

// A path as text for the clipboard and messages: a byte that is not UTF-8 becomes U+FFFD.
QString ShownText(const std::u16string& path) {
  // Unpaired surrogates survive this conversion and are dealt with in the loop.
  QString text = QString::fromStdU16String(path);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // Skipping the second half keeps a valid pair such as D83D DE00 intact. Any other surrogate,
    // say a lone DC80, is replaced in place, so positions and length stay the same.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    else if (c.isSurrogate()) text[i] = QChar::ReplacementCharacter;
  }
  return text;
}

}  // namespace

// Results and Live are held by reference and must outlive the controller. The window argument has
// been moved from when the body runs, so the body uses W.
TItemActionsController::TItemActionsController(TItemActionsWindow window, const TScanResults& results,
                                               TLiveController& live, TDeletionHooks hooks)
    : W(std::move(window)), Results(results), Live(live), Hooks(std::move(hooks)) {
  const TMainActions& a = *W.Actions;
  ConnectCommand(a.actOpen, this, W.Window, [this] { actOpenExecute(); });
  ConnectCommand(a.actExplorerHere, this, W.Window, [this] { actExplorerHereExecute(); });
  ConnectCommand(a.actCommandPromptHere, this, W.Window, [this] { actCommandPromptHereExecute(); });
  ConnectCommand(a.actCopyPath, this, W.Window, [this] { actCopyPathExecute(); });
  ConnectCommand(a.actDeleteRecycle, this, W.Window, [this] { actDeleteRecycleExecute(); });
  ConnectCommand(a.actDeleteNoRecycle, this, W.Window, [this] { actDeleteNoRecycleExecute(); });
  ConnectCommand(a.actProperties, this, W.Window, [this] { actPropertiesExecute(); });
  // The filters belong to the views but call into this object, so it must exist for as long as the
  // views can receive menu requests.
  new TPopupFilter(W.vst, [this](const QPoint& pos, bool keyboard) {
    RunCommand(W.Window, [&] { vstGetPopupMenu(W.vst, pos, keyboard); });
  });
  new TPopupFilter(W.vstFiles, [this](const QPoint& pos, bool keyboard) {
    RunCommand(W.Window, [&] { vstFilesGetPopupMenu(W.vstFiles, pos, keyboard); });
  });
}

TItemActionsController::~TItemActionsController() = default;

// UpdateItemActions comes last so that its decision stands: for results without live files only
// Copy Path remains enabled.
void TItemActionsController::ResultsShown() {
  for (QAction* a : {W.Actions->actCopyPath, W.Actions->actExplorerHere, W.Actions->actCommandPromptHere,
                     W.Actions->actDeleteRecycle, W.Actions->actDeleteNoRecycle})
    a->setEnabled(true);
  UpdateItemActions();
}

void TItemActionsController::UpdateItemActions() {
  // Results whose paths lead nowhere on this machine (a dump, an image, an import) can only
  // have their paths copied.
  const bool live = Results.Engine() && Results.Engine()->HasLiveFiles;
  for (QAction* a : {W.Actions->actOpen, W.Actions->actExplorerHere, W.Actions->actCommandPromptHere,
                     W.Actions->actDeleteRecycle, W.Actions->actDeleteNoRecycle, W.Actions->actProperties})
    a->setEnabled(live);
  W.Actions->actCopyPath->setEnabled(true);
}

// Null means that neither view is the source of a selection; GetSelectedItems then returns
// nothing.
const QAbstractItemView* TItemActionsController::SelectionView() const {
  switch (W.Selection->View()) {
    case TItemView::Tree: return W.vst;
    case TItemView::Files: return W.vstFiles;
    case TItemView::None: break;
  }
  return nullptr;
}

// Builds the item list that the commands work on, in view order and without entries marked
// deleted. folderMode puts a file's folder in its place; skipNested leaves out tree items below
// one already listed.
TSelectedItems TItemActionsController::GetSelectedItems(bool folderMode, bool skipNested) const {
  TSelectedItems items;
  const QAbstractItemView* view = SelectionView();
  if (!Results.Engine() || !view) return items;
  const bool tree = view == W.vst;
  const TFolderModel& nodes = W.TreeModel->Nodes();

  // The selected rows in the view's order, each parent before its children.
  struct TRow {
    // Lists compare number by number, and a shorter prefix comes first: {0,2} stands before
    // {0,2,1}, and that before {0,3}. This is the order of an expanded tree.
    std::vector<uint32_t> Rows;  // from the root down
    QModelIndex Index;
  };
  std::vector<TRow> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    TRow row{{}, index};
    // The climb starts at the node and ends above the root, so each row number is put in front of
    // those found before.
    if (tree)
      for (uint32_t n = W.TreeModel->NodeOf(index); n != TFolderModel::NoNode; n = nodes.Parent(n))
        row.Rows.insert(row.Rows.begin(), nodes.Row(n));
    else row.Rows.push_back(uint32_t(index.row()));
    rows.push_back(std::move(row));
  }
  // Selected rows may come in another order, and the skipNested test relies on parents being
  // handled first.
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Rows < b.Rows; });

  // Lets folder mode drop a folder equal to the one added just before, as when /x/a and /x/b are
  // both selected.
  std::u16string previous;
  std::unordered_set<uint32_t> itemNodes;
  // The climb includes the node itself and succeeds at the first ancestor already listed.
  auto nested = [&](uint32_t node) {
    for (uint32_t n = node; n != TFolderModel::NoNode; n = nodes.Parent(n))
      if (itemNodes.count(n)) return true;
    return false;
  };
  for (const TRow& row : rows) {
    const uint32_t node = tree ? W.TreeModel->NodeOf(row.Index) : TFolderModel::NoNode;
    if (tree && node == TFolderModel::NoNode) continue;  // a gone row of a comparison: nothing to act on
    TFileEntry* e = tree ? nodes.Entry(node) : W.FilesModel->Entry(row.Index);
    if (!e || e->Deleted) continue;
    std::u16string path;
    if (folderMode) {
      // A folder, or an entry with no parent, is used as it is.
      path = Results.Engine()->FullPath(e->IsFolder() || !e->Parent ? e : e->Parent);
      if (path == previous) continue;
    } else {
      path = Results.Engine()->FullPath(e);
    }
    if (skipNested && tree && nested(node)) continue;
    if (tree && nodes.IsFileGroup(node) && !folderMode) {
      // A file group stands for its files.
      for (uint32_t i = 0; i < nodes.ChildCount(node); ++i) {
        TFileEntry* file = nodes.Entry(nodes.Child(node, i));
        // The node stored here is the group's, shared by its files; Entry alone tells them apart.
        if (!file->Deleted) items.push_back({Results.Engine()->FullPath(file), node, file});
      }
      // Files selected below this group count as nested from now on, as they have just been listed
      // through it.
      itemNodes.insert(node);
      continue;
    }
    items.push_back({path, node, e});
    if (tree) itemNodes.insert(node);
    previous = std::move(path);
  }
  return items;
}

// Made for each call because Engine() changes when new results arrive.
TItemDialogs TItemActionsController::ItemDialogs() const {
  return {W.Window, W.MessageHook, W.SizeText, Results.Engine(), Hooks.BeforeDeleting};
}

// The questions and notices of this class pass through here, so the message hook applies to them
// all.
QMessageBox::StandardButton TItemActionsController::Ask(const TMessage& message) const {
  return ShowMessage(W.Window, message, W.MessageHook);
}

// Five items return true unasked; six ask first. Only Yes lets the starts go ahead, and the tail
// supplies its own leading space.
bool TItemActionsController::ConfirmManyStarts(size_t count, const QString& tail) {
  if (count <= MostProgramsWithoutAsking) return true;
  return Ask({QMessageBox::Question,
              QStringLiteral("You are about to open %1").arg(count) + tail,
              {},
              QMessageBox::Yes | QMessageBox::No,
              QMessageBox::Yes}) == QMessageBox::Yes;
}

namespace {

// Also the test for how an exit status is worded: the texts below apply only when this program was
// the one started.
const std::string Opener = "xdg-open";

// xdg-open's documented exit codes (and 5, which its script also gives) in words.
QString OpenerFailure(int status, const QString& shown) {
  switch (status) {
    case 1: return QStringLiteral("Could not open \"%1\": xdg-open did not accept its command line.").arg(shown);
    case 2: return QStringLiteral("\"%1\" does not exist.").arg(shown);
    case 3: return QStringLiteral("No application is set to open \"%1\".").arg(shown);
    case 4: return QStringLiteral("Could not open \"%1\": the application set to open it failed.").arg(shown);
    case 5: return QStringLiteral("Could not open \"%1\": no permission to read it.").arg(shown);
    default: return QStringLiteral("Could not open \"%1\": xdg-open ended with status %2.").arg(shown).arg(status);
  }
}

}  // namespace

// Throws when the launch is empty, when xdg-open is missing or when the start itself fails. A
// failure reported once the program is running can no longer be thrown and is shown as a message
// instead.
void TItemActionsController::StartForItem(const TLaunch& launch, const std::u16string& path) {
  const QString shown = ShownText(path);
  if (launch.Argv.empty())
    throw std::runtime_error(QStringLiteral("\"%1\" is not a path on this machine.").arg(shown).toStdString());
  const bool opener = launch.Argv[0] == Opener;
  const QString program = QString::fromUtf8(launch.Argv[0].c_str());
  // Checked first to give an answer the user can act on, instead of a general start error.
  if (opener && FindProgram(Opener).empty())
    throw std::runtime_error(
        QStringLiteral("Could not open \"%1\": xdg-open is not installed (it comes with the package xdg-utils).")
            .arg(shown)
            .toStdString());
  // Turns null if the window is destroyed before the started program ends; the callback keeps this
  // and copies of the texts, as the locals are gone by then.
  QPointer<QWidget> window(W.Window);
  // Only what the started program itself reports about the start: not what the application it
  // handed over to does later.
  const std::string error = LaunchDetached(launch, [window, program, shown, opener](const TLaunchEnd& end) {
    if (!IsStartFailure(end)) return;
    const QString message = opener ? OpenerFailure(end.ExitStatus, shown)
                                   : QStringLiteral("%1 could not open a terminal in \"%2\" (it ended with status %3).")
                                         .arg(program, shown)
                                         .arg(end.ExitStatus);
    // The program ended on a thread of its own: the message goes to the window's.
    QMetaObject::invokeMethod(qApp, [window, message] {
      // The window lives on the thread this runs on, so it stays valid from the test to the end of
      // the message.
      if (window) ShowCommandError(window, message);
    });
  });
  // One arg() call fills all three places in a single pass, so percent signs in a path stay as
  // they are.
  if (!error.empty())
    throw std::runtime_error(QStringLiteral("Could not start %1 for \"%2\": %3")
                                 .arg(program, shown, QString::fromStdString(error))
                                 .toStdString());
}

// Opens the items in order; if one throws, those after it are not started.
void TItemActionsController::actOpenExecute() {
  const TSelectedItems items = GetSelectedItems(false, false);
  if (items.empty() || !ConfirmManyStarts(items.size(), QStringLiteral(" files - are you sure?"))) return;
  for (const TSelectedItem& item : items) {
    // Only a file with a parent names a folder for its launch; otherwise the string is empty.
    const TFileEntry* e = item.Entry;
    const std::string folder =
        e->IsFolder() || !e->Parent ? std::string() : ToUtf8(Results.Engine()->FullPath(e->Parent));
    StartForItem(OpenerLaunch(ToUtf8(item.Path), folder), item.Path);
  }
}

void TItemActionsController::actExplorerHereExecute() {
  if (!W.Actions->actExplorerHere->isEnabled()) return;
  // The limit counts folders after neighbouring repeats are joined, not the selected files.
  const TSelectedItems items = GetSelectedItems(true, false);
  if (items.empty() || !ConfirmManyStarts(items.size(), QStringLiteral(" file manager windows - are you sure?")))
    return;
  for (const TSelectedItem& item : items) {
    const std::string folder = ToUtf8(item.Path);
    StartForItem(OpenerLaunch(folder, folder), item.Path);
  }
}

void TItemActionsController::actCommandPromptHereExecute() {
  if (!W.Actions->actCommandPromptHere->isEnabled()) return;
  const TSelectedItems items = GetSelectedItems(true, false);
  if (items.empty() || !ConfirmManyStarts(items.size(), QStringLiteral(" Terminal windows - are you sure?"))) return;
  // Looked up after the confirmation and once for the whole list, so either a terminal is known
  // for each item or none is started.
  const std::string terminal = FindTerminal(W.TerminalSetting().toStdString());
  if (terminal.empty())
    throw std::runtime_error(
        "No terminal emulator was found. Name one as Terminal= in the settings file, or in $TERMINAL.");
  for (const TSelectedItem& item : items) {
    const std::string folder = ToUtf8(item.Path);
    // A path without a leading slash cannot be entered on this machine. It gives an empty launch,
    // which StartForItem turns into an error; an empty path ends the same way, as its first
    // character reads as zero.
    StartForItem(folder[0] == '/' ? TLaunch{{terminal}, folder} : TLaunch{}, item.Path);
  }
}

void TItemActionsController::actCopyPathExecute() {
  if (!W.Actions->actCopyPath->isEnabled()) return;
  // Files of a selected group are copied one by one; the group adds no line of its own.
  const TSelectedItems items = GetSelectedItems(false, false);
  if (items.empty()) return;
  // One path per line and nothing after the last: pasted into a terminal or a field, a path
  // must not bring its own line break.
  QStringList paths;
  for (const TSelectedItem& item : items) paths << ShownText(item.Path);
  QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}

void TItemActionsController::actDeleteRecycleExecute() { DeleteSelected(true); }

void TItemActionsController::actDeleteNoRecycleExecute() { DeleteSelected(false); }

void TItemActionsController::actPropertiesExecute() {
  const TSelectedItems items = GetSelectedItems(false, false);
  if (!items.empty()) ShowPropertiesSheet(items, ItemDialogs());
}

// Runs in a fixed order: collect, take out what must stay, delete, tell the hook, and only then
// mark the results if they are still the same ones.
void TItemActionsController::DeleteSelected(bool recycle) {
  // A folder's deletion covers what is inside, so nested items would only be handled twice. An
  // empty list also covers missing results, which is why it is tested before Engine() is used.
  TSelectedItems items = GetSelectedItems(false, true);
  if (items.empty() || !Results.Engine()->HasLiveFiles) return;
  // Never removed: the root of a drive, and NTFS's own files of a volume read through its MFT.
  QStringList kept;
  std::erase_if(items, [&](const TSelectedItem& item) {
    // A scanned folder may itself be deleted; only the root of a whole drive is held back.
    const bool never = (item.Entry == Results.Root() && Results.OfDrive()) || !IsUserRecord(item.Entry->RecordNumber());
    if (never) kept << ShownText(item.Path);
    return never;
  });
  if (!kept.isEmpty())
    Ask({QMessageBox::Information,
         QStringLiteral("These items are never deleted (the root of a drive, the files of NTFS itself):\n") +
             kept.join(QLatin1Char('\n'))});
  if (items.empty()) return;
  // The items point into this engine's results, so the pointer is kept to find out after the
  // dialogs whether they are still shown.
  const TNTFS_FILES* engine = Results.Engine();
  const TDeleteReport report = DeleteFiles(items, {ToUtf8(engine->FullPath(Results.Root())), engine->RootIdentity},
                                           recycle, true, false, ItemDialogs());
  // Runs even if the results were replaced or a scan has started, since files may be gone either
  // way.
  if (Hooks.DeletionDone) Hooks.DeletionDone();
  // The dialogs let events through: the results may have been replaced meanwhile.
  if (Results.Engine() != engine || Results.ScanRunning()) return;
  bool marked = false;
  // Outcomes are matched to items by position, so the list must stay as it was passed to
  // DeleteFiles.
  for (size_t i = 0; i < report.Outcomes.size(); ++i) {
    const TSelectedItem& item = items[i];
    switch (report.Outcomes[i]) {
      case TDeleteOutcome::Gone:
      case TDeleteOutcome::AlreadyGone:
        // A file of a group has the group's node: only the file itself is marked.
        if (item.Entry->IsFolder()) Live.MarkDeleted(item.Node);
        else Live.MarkFileDeleted(item.Entry);
        marked = true;
        break;
      // MarkVanished has to run for each partly deleted folder; with marked in front, the || would
      // skip it after the first success.
      case TDeleteOutcome::Partly: marked = MarkVanished(item.Node) || marked; break;
      case TDeleteOutcome::Kept:
      case TDeleteOutcome::NoTrash: break;
    }
  }
  // The costly part is done once, after the last mark; the views are repainted in either case.
  if (marked) Live.RefreshAfterMarks();
  W.vst->viewport()->update();
  W.vstFiles->viewport()->update();
}

// Walks everything below the node with its own stack, so deep trees do not deepen the call stack.
// The node itself is not tested, and the result tells whether a refresh is needed.
bool TItemActionsController::MarkVanished(uint32_t node) {
  // Looked up on disk without following links: exactly what vanished gets the mark.
  const TFolderModel& nodes = W.TreeModel->Nodes();
  bool marked = false;
  std::vector<uint32_t> stack{node};
  while (!stack.empty()) {
    const uint32_t n = stack.back();
    stack.pop_back();
    for (uint32_t i = 0; i < nodes.ChildCount(n); ++i) {
      const uint32_t child = nodes.Child(n, i);
      const TFileEntry* e = nodes.Entry(child);
      // Groups exist only in the tree, so they are opened up before any lookup on disk.
      if (nodes.IsFileGroup(child)) {
        stack.push_back(child);
      } else if (!e->Deleted && IsUserRecord(e->RecordNumber())) {
        if (IsGoneFromDisk(ToUtf8(Results.Engine()->FullPath(e)), *e)) {
          Live.MarkDeleted(child);
          marked = true;
        } else if (e->IsFolder()) {
          // A folder that is still there may have lost some of its contents, so it is searched in
          // turn.
          stack.push_back(child);
        }
      }
    }
  }
  return marked;
}

void TItemActionsController::ShowItemContextMenu(QAbstractItemView* view, const QPoint& point) {
  ShowSelectionMenu(view->viewport()->mapToGlobal(point));
}

// Takes screen coordinates and reads the selection itself, so it needs no view from its caller.
void TItemActionsController::ShowSelectionMenu(const QPoint& screen) {
  const TSelectedItems items = GetSelectedItems(false, false);
  if (items.empty()) return;
  const TMainActions& a = *W.Actions;
  ExtraMenuItems = {{a.actExplorerHere->text(), ExtraExplorer, a.actExplorerHere->isEnabled()},
                    {a.actCommandPromptHere->text(), ExtraCommandPrompt, a.actCommandPromptHere->isEnabled()},
                    {a.actCopyPath->text(), ExtraCopyPath, a.actCopyPath->isEnabled()}};
  // Statistics need exactly one item: with two selected this is null and the entry is left out.
  const TFileEntry* folder = items.size() == 1 ? items[0].Entry : nullptr;
  // An entry that is not a folder still qualifies if it counts files or folders below it; one with
  // both totals at zero does not.
  if (folder && !(folder->IsFolder() || folder->TotalFiles() + folder->TotalFolders() > 0)) folder = nullptr;
  // FolderStatistics is optional, and without it the entry is not offered.
  if (folder && W.FolderStatistics)
    ExtraMenuItems.push_back({QStringLiteral("Statistics of this folder"), ExtraStatistics, !folder->Deleted});
  if (ShowContextMenu(items, ItemDialogs(), {a.actOpen, a.actDeleteRecycle, a.actDeleteNoRecycle, a.actProperties},
                      screen))
    return;
  QAction* picked = ExtraCommandId == ExtraCommandPrompt ? a.actCommandPromptHere
                    : ExtraCommandId == ExtraCopyPath    ? a.actCopyPath
                    : ExtraCommandId == ExtraExplorer    ? a.actExplorerHere
                                                         : nullptr;
  // The statistics id leaves picked null, so at most one of these two lines acts on a choice.
  if (picked && picked->isEnabled()) picked->trigger();
  if (ExtraCommandId == ExtraStatistics && folder) W.FolderStatistics(folder);
}

void TItemActionsController::vstGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard) {
  const QModelIndex index = keyboard ? view->currentIndex() : view->indexAt(point);
  if (!index.isValid()) return;  // empty space: no menu
  // From here on point is in viewport coordinates for the mouse and the key alike, as the mapping
  // to the screen expects.
  if (keyboard) point = view->visualRect(index).center();
  // A right-click outside the selection replaces it; inside, it keeps it.
  if (!view->selectionModel()->isRowSelected(index.row(), index.parent()))
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Comes after the selection change, because the menu acts on the selection and not on the row
  // found here.
  ShowItemContextMenu(view, point);
}

void TItemActionsController::vstFilesGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard) {
  vstGetPopupMenu(view, point, keyboard);
}

}  // namespace tarvelo

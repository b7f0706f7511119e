// The actions on the selected items of either view: open, explore, terminal, copy path,
// delete, properties, the right-click menu; what a deletion removed marked in the views.
#include "TarveloMain.h"

#include "DriveCombo.h"
#include "ErrorReporting.h"
#include "Launch.h"
#include "LiveMarks.h"
#include "SettingsFile.h"
#include "TextConv.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <unordered_set>

namespace tarvelo {

namespace {

// Ids of the entries added to the context menu. ShowItemContextMenu hands them out and later
// compares ExtraCommandId with them, so they must differ from one another.
constexpr int ExtraCommandPrompt = 12345000, ExtraCopyPath = 12345001, ExtraExplorer = 12345002;
// The limit is inclusive: five starts go ahead at once, a sixth brings the question.
constexpr int MostProgramsWithoutAsking = 5;

// Right-clicks and the menu key of a view, handed to its popup handler (keyboard: at the
// current row).
class TPopupFilter : public QObject {
public:
  // The view becomes the filter's parent and deletes it, so callers keep no pointer to it. Both
  // the view and its viewport are watched because the menu key goes to the widget with the focus,
  // the view, while clicks on rows arrive at the viewport.
  TPopupFilter(QAbstractItemView* view, std::function<void(const QPoint&, bool keyboard)> handler)
      : QObject(view), Handler(std::move(handler)) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    Viewport = view->viewport();
  }
  // Returning true ends the event here, so neither the view nor its parents open a menu of their
  // own; other events pass on untouched.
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
  // Kept only to be compared with the watched object, which tells a click on the rows from one
  // elsewhere in the view.
  QObject* Viewport;
};

// A path as text for the clipboard and messages: a byte that is not UTF-8 becomes U+FFFD.
QString ShownText(const std::u16string& path) {
  // The conversion keeps unpaired surrogates as they are, and the loop replaces them one for one,
  // so the length does not change.
  QString text = QString::fromStdU16String(path);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A proper pair is stepped over as a whole: D83D DE00 stays, while a lone DC80, or a high half
    // at the very end, is replaced.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    else if (c.isSurrogate()) text[i] = QChar::ReplacementCharacter;
  }
  return text;
}

}  // namespace

void TfrmTarveloMain::ConnectItemActions() {
  ConnectCommand(Actions->actOpen, &TfrmTarveloMain::actOpenExecute);
  ConnectCommand(Actions->actExplorerHere, &TfrmTarveloMain::actExplorerHereExecute);
  ConnectCommand(Actions->actCommandPromptHere, &TfrmTarveloMain::actCommandPromptHereExecute);
  ConnectCommand(Actions->actCopyPath, &TfrmTarveloMain::actCopyPathExecute);
  ConnectCommand(Actions->actDeleteRecycle, &TfrmTarveloMain::actDeleteRecycleExecute);
  ConnectCommand(Actions->actDeleteNoRecycle, &TfrmTarveloMain::actDeleteNoRecycleExecute);
  ConnectCommand(Actions->actProperties, &TfrmTarveloMain::actPropertiesExecute);
  new TPopupFilter(vst, [this](const QPoint& pos, bool keyboard) {
    // The inner lambda captures by reference, so RunCommand has to call it before it returns.
    RunCommand(this, [&] { vstGetPopupMenu(vst, pos, keyboard); });
  });
  new TPopupFilter(vstFiles, [this](const QPoint& pos, bool keyboard) {
    RunCommand(this, [&] { vstFilesGetPopupMenu(vstFiles, pos, keyboard); });
  });
}

// Without an engine live is false too, so before a first scan only Copy Path is enabled; its
// handler then finds no items and leaves the clipboard alone.
void TfrmTarveloMain::UpdateItemActions() {
  // Results whose paths lead nowhere on this machine (a dump, an image, an import) can only
  // have their paths copied.
  const bool live = Scanner->Engine() && Scanner->Engine()->HasLiveFiles;
  for (QAction* a : {Actions->actOpen, Actions->actExplorerHere, Actions->actCommandPromptHere,
                     Actions->actDeleteRecycle, Actions->actDeleteNoRecycle, Actions->actProperties})
    a->setEnabled(live);
  Actions->actCopyPath->setEnabled(true);
}

// Turns the selection of the current page into items in view order, leaving out entries already
// marked deleted. With folderMode a file is replaced by its containing folder; with skipNested a
// tree item below one already taken is dropped. No results, or the About page, give an empty list.
TSelectedItems TfrmTarveloMain::GetSelectedItems(bool folderMode, bool skipNested) const {
  TSelectedItems items;
  if (!Scanner->Engine() || PageControl1->currentWidget() == tsAbout) return items;
  const bool tree = PageControl1->currentWidget() == tsTree;
  const QAbstractItemView* view = tree ? vst : vstFiles;
  const TTreeNodes& nodes = TreeModel->Nodes();

  // The selected rows in the view's order, each parent before its children.
  struct TRow {
    // Row numbers compared as a list give the order on screen: the root {0}, its third child
    // {0,2}, that one's second child {0,2,1}, then {0,3}. A parent's list is a prefix of its
    // children's and so sorts first.
    std::vector<uint32_t> Rows;  // from the root down
    QModelIndex Index;
  };
  std::vector<TRow> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    TRow row{{}, index};
    if (tree)
      for (uint32_t n = TreeModel->NodeOf(index); n != TTreeNodes::NoNode; n = nodes.Parent(n))
        row.Rows.insert(row.Rows.begin(), nodes.Row(n));
    else row.Rows.push_back(uint32_t(index.row()));
    rows.push_back(std::move(row));
  }
  // The selection model does not promise rows in view order, and nested() below works only if
  // ancestors have been handled before their descendants.
  std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.Rows < b.Rows; });

  // The path added last. In folder mode, files /x/a and /x/b that follow each other both give /x,
  // and the second is dropped.
  std::u16string previous;
  std::unordered_set<uint32_t> itemNodes;
  // Climbs from the node itself to the root, looking for a node whose item has already been taken.
  auto nested = [&](uint32_t node) {
    for (uint32_t n = node; n != TTreeNodes::NoNode; n = nodes.Parent(n))
      if (itemNodes.count(n)) return true;
    return false;
  };
  for (const TRow& row : rows) {
    const uint32_t node = tree ? TreeModel->NodeOf(row.Index) : TTreeNodes::NoNode;
    TFileEntry* e = tree ? nodes.Entry(node) : FilesModel->Entry(row.Index);
    if (!e || e->Deleted) continue;
    std::u16string path;
    if (folderMode) {
      // An entry without a parent has no folder above it and stands for itself.
      path = Scanner->Engine()->FullPath(e->IsFolder() || !e->Parent ? e : e->Parent);
      if (path == previous) continue;
    } else {
      path = Scanner->Engine()->FullPath(e);
    }
    // Rows of the file list have no tree node, so the test applies to the tree alone.
    if (skipNested && tree && nested(node)) continue;
    if (tree && nodes.IsFileGroup(node) && !folderMode) {
      // A file group stands for its files.
      for (uint32_t i = 0; i < nodes.ChildCount(node); ++i) {
        TFileEntry* file = nodes.Entry(nodes.Child(node, i));
        // Each file carries the group's node but its own entry. Code that marks results must
        // therefore go by Entry for files, not by Node.
        if (!file->Deleted) items.push_back({Scanner->Engine()->FullPath(file), node, file});
      }
      // Recording the group makes nested() drop a file that is also selected below it, since it
      // has just been listed.
      itemNodes.insert(node);
      continue;
    }
    items.push_back({path, node, e});
    if (tree) itemNodes.insert(node);
    previous = std::move(path);
  }
  return items;
}

// Built anew for each use, so that it carries the engine of the results now shown.
TItemDialogs TfrmTarveloMain::ItemDialogs() {
  return {this, Context.MessageHook, [this](uint64_t bytes) { return FormatSize(bytes); }, Scanner->Engine(),
          Context.BeforeDeleting};
}

// The tail begins with a space and completes the sentence: six files ask "You are about to open 6
// files - are you sure?". Any answer but Yes counts as a refusal.
bool TfrmTarveloMain::ConfirmManyStarts(size_t count, const QString& tail) {
  if (count <= MostProgramsWithoutAsking) return true;
  return Ask({QMessageBox::Question,
              QStringLiteral("You are about to open %1").arg(count) + tail,
              {},
              QMessageBox::Yes | QMessageBox::No,
              QMessageBox::Yes}) == QMessageBox::Yes;
}

namespace {

// Compared with the first argument of a launch to decide whether its exit status may be read as
// one of xdg-open's.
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

// Problems known before or at the start are thrown to the caller; a failure the program reports
// after starting is shown later by the callback. A launch without arguments is how callers say
// that the path cannot be used here.
void TfrmTarveloMain::StartForItem(const TLaunch& launch, const std::u16string& path) {
  const QString shown = ShownText(path);
  if (launch.Argv.empty())
    throw std::runtime_error(QStringLiteral("\"%1\" is not a path on this machine.").arg(shown).toStdString());
  const bool opener = launch.Argv[0] == Opener;
  const QString program = QString::fromUtf8(launch.Argv[0].c_str());
  // Looked for beforehand so that the message can name the package to install.
  if (opener && FindProgram(Opener).empty())
    throw std::runtime_error(
        QStringLiteral("Could not open \"%1\": xdg-open is not installed (it comes with the package xdg-utils).")
            .arg(shown)
            .toStdString());
  // The callback may run after this method has returned and even after the window has closed. It
  // therefore holds copies of the texts and a pointer that turns null when the window is
  // destroyed.
  QPointer<TfrmTarveloMain> window(this);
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
      // Tested on the window's own thread, where it is also destroyed, so it cannot disappear
      // between the test and the message.
      if (window) ShowCommandError(window, message);
    });
  });
  // The three texts go in with a single arg() call, so a "%2" inside a path is not taken for a
  // placeholder.
  if (!error.empty())
    throw std::runtime_error(QStringLiteral("Could not start %1 for \"%2\": %3")
                                 .arg(program, shown, QString::fromStdString(error))
                                 .toStdString());
}

// A selected file group counts with each of its files towards the limit. Items start one after
// another, and an exception from StartForItem leaves the rest unopened.
void TfrmTarveloMain::actOpenExecute() {
  const TSelectedItems items = GetSelectedItems(false, false);
  if (items.empty() || !ConfirmManyStarts(items.size(), QStringLiteral(" files - are you sure?"))) return;
  for (const TSelectedItem& item : items) {
    // A file is started with its containing folder as the second argument; a folder, or an entry
    // without a parent, passes an empty string.
    const TFileEntry* e = item.Entry;
    const std::string folder =
        e->IsFolder() || !e->Parent ? std::string() : ToUtf8(Scanner->Engine()->FullPath(e->Parent));
    StartForItem(OpenerLaunch(ToUtf8(item.Path), folder), item.Path);
  }
}

void TfrmTarveloMain::actExplorerHereExecute() {
  if (!Actions->actExplorerHere->isEnabled()) return;
  // Folder mode joins neighbouring files of one folder, so ten files from the same folder open one
  // window and ask nothing.
  const TSelectedItems items = GetSelectedItems(true, false);
  if (items.empty() || !ConfirmManyStarts(items.size(), QStringLiteral(" file manager windows - are you sure?")))
    return;
  for (const TSelectedItem& item : items) {
    const std::string folder = ToUtf8(item.Path);
    StartForItem(OpenerLaunch(folder, folder), item.Path);
  }
}

void TfrmTarveloMain::actCommandPromptHereExecute() {
  if (!Actions->actCommandPromptHere->isEnabled()) return;
  const TSelectedItems items = GetSelectedItems(true, false);
  if (items.empty() || !ConfirmManyStarts(items.size(), QStringLiteral(" Terminal windows - are you sure?"))) return;
  // Found once for all the items and before the first start, so a missing terminal opens nothing
  // at all.
  const std::string terminal =
      FindTerminal(appStoreINI.ReadString(SettingsSection, QStringLiteral("Terminal"), {}).toStdString());
  if (terminal.empty())
    throw std::runtime_error(
        "No terminal emulator was found. Name one as Terminal= in the settings file, or in $TERMINAL.");
  for (const TSelectedItem& item : items) {
    const std::string folder = ToUtf8(item.Path);
    // Only an absolute path can be a working folder: /home/x starts the terminal there, while
    // C:\x, or an empty path, gives an empty launch that StartForItem reports as not being on this
    // machine.
    StartForItem(folder[0] == '/' ? TLaunch{{terminal}, folder} : TLaunch{}, item.Path);
  }
}

void TfrmTarveloMain::actCopyPathExecute() {
  if (!Actions->actCopyPath->isEnabled()) return;
  // A file group yields one line for each of its files that is not marked deleted.
  const TSelectedItems items = GetSelectedItems(false, false);
  if (items.empty()) return;
  // One path per line and nothing after the last: pasted into a terminal or a field, a path
  // must not bring its own line break.
  QStringList paths;
  for (const TSelectedItem& item : items) paths << ShownText(item.Path);
  QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}

void TfrmTarveloMain::actDeleteRecycleExecute() { DeleteSelected(true); }

void TfrmTarveloMain::actDeleteNoRecycleExecute() { DeleteSelected(false); }

void TfrmTarveloMain::actPropertiesExecute() {
  const TSelectedItems items = GetSelectedItems(false, false);
  if (!items.empty()) ShowPropertiesSheet(items, ItemDialogs());
}

// Collects the items, sets aside those that must stay, lets DeleteFiles do the work with its
// dialogs, then carries the outcomes over to the results on screen.
void TfrmTarveloMain::DeleteSelected(bool recycle) {
  // Nested items are skipped because deleting a folder takes its contents along. The empty test
  // comes first on the next line: without an engine the list is empty and Engine() is not
  // dereferenced.
  TSelectedItems items = GetSelectedItems(false, true);
  if (items.empty() || !Scanner->Engine()->HasLiveFiles) return;
  // Never removed: the root of a drive, and NTFS's own files of a volume read through its MFT.
  QStringList kept;
  std::erase_if(items, [&](const TSelectedItem& item) {
    // The root is protected only when a drive was scanned; the root of a scanned folder may be
    // deleted like its contents.
    const bool never = (item.Entry == Scanner->Root() && Scanner->OfDrive()) || !IsUserRecord(item.Entry->RecordNumber);
    if (never) kept << ShownText(item.Path);
    return never;
  });
  if (!kept.isEmpty())
    Ask({QMessageBox::Information,
         QStringLiteral("These items are never deleted (the root of a drive, the files of NTFS itself):\n") +
             kept.join(QLatin1Char('\n'))});
  if (items.empty()) return;
  // Remembered so that it can be compared after the dialogs: items holds entries and nodes of this
  // engine's results and must not be used with others.
  const TNTFS_FILES* engine = Scanner->Engine();
  const TDeleteReport report = DeleteFiles(items, {ToUtf8(engine->FullPath(Scanner->Root())), engine->RootIdentity},
                                           recycle, true, false, ItemDialogs());
  // Called before the check for replaced results, so it runs in that case as well.
  if (Context.DeletionDone) Context.DeletionDone();
  // The dialogs let events through: the results may have been replaced meanwhile.
  if (Scanner->Engine() != engine || Scanner->ScanRunning()) return;
  bool marked = false;
  // Outcome i belongs to item i, so items must not be reordered or shortened after DeleteFiles.
  for (size_t i = 0; i < report.Outcomes.size(); ++i) {
    const TSelectedItem& item = items[i];
    switch (report.Outcomes[i]) {
      case TDeleteOutcome::Gone:
      case TDeleteOutcome::AlreadyGone:
        // A file of a group has the group's node: only the file itself is marked.
        if (item.Entry->IsFolder()) MarkDeleted(item.Node);
        else MarkFileDeleted(item.Entry);
        marked = true;
        break;
      // The call stands before the || on purpose: the other way round, an earlier mark would skip
      // the search for what vanished from this folder.
      case TDeleteOutcome::Partly: marked = MarkVanished(item.Node) || marked; break;
      case TDeleteOutcome::Kept:
      case TDeleteOutcome::NoTrash: break;
    }
  }
  // Refreshed once after all the marks instead of after each one.
  if (marked) RefreshAfterMarks();
  vst->viewport()->update();
  vstFiles->viewport()->update();
}

// Checks what lies below a partly deleted folder, not the folder itself. If a is gone and b
// remains with c missing inside it, a and c are marked and b is not. Returns whether anything was
// marked.
bool TfrmTarveloMain::MarkVanished(uint32_t node) {
  // Looked up on disk without following links: exactly what vanished gets the mark.
  const TTreeNodes& nodes = TreeModel->Nodes();
  bool marked = false;
  std::vector<uint32_t> stack{node};
  while (!stack.empty()) {
    const uint32_t n = stack.back();
    stack.pop_back();
    for (uint32_t i = 0; i < nodes.ChildCount(n); ++i) {
      const uint32_t child = nodes.Child(n, i);
      const TFileEntry* e = nodes.Entry(child);
      // A group has no place of its own on disk, so only its files are looked up. This test must
      // precede the lookup.
      if (nodes.IsFileGroup(child)) {
        stack.push_back(child);
      } else if (!e->Deleted && IsUserRecord(e->RecordNumber)) {
        if (IsGoneFromDisk(ToUtf8(Scanner->Engine()->FullPath(e)), *e)) {
          MarkDeleted(child);
          marked = true;
        } else if (e->IsFolder()) {
          // Only a folder still on disk is searched further; for one that is gone, its own mark
          // ends the descent.
          stack.push_back(child);
        }
      }
    }
  }
  return marked;
}

// Point is in viewport coordinates. The added entries copy text and state from the actions each
// time, so they match the main menu.
void TfrmTarveloMain::ShowItemContextMenu(QAbstractItemView* view, const QPoint& point) {
  const TSelectedItems items = GetSelectedItems(false, false);
  if (items.empty()) return;
  const TMainActions& a = *Actions;
  ExtraMenuItems = {{a.actExplorerHere->text(), ExtraExplorer, a.actExplorerHere->isEnabled()},
                    {a.actCommandPromptHere->text(), ExtraCommandPrompt, a.actCommandPromptHere->isEnabled()},
                    {a.actCopyPath->text(), ExtraCopyPath, a.actCopyPath->isEnabled()}};
  const QPoint screen = view->viewport()->mapToGlobal(point);
  if (ShowContextMenu(items, ItemDialogs(), {a.actOpen, a.actDeleteRecycle, a.actDeleteNoRecycle, a.actProperties},
                      screen))
    return;
  QAction* picked = ExtraCommandId == ExtraCommandPrompt ? a.actCommandPromptHere
                    : ExtraCommandId == ExtraCopyPath    ? a.actCopyPath
                    : ExtraCommandId == ExtraExplorer    ? a.actExplorerHere
                                                         : nullptr;
  // Triggering the action takes the same way as choosing it elsewhere, through its connected
  // handler.
  if (picked && picked->isEnabled()) picked->trigger();
}

void TfrmTarveloMain::vstGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard) {
  const QModelIndex index = keyboard ? view->currentIndex() : view->indexAt(point);
  if (!index.isValid()) return;  // empty space: no menu
  // The key gives no useful position, so the menu opens at the middle of the current cell.
  if (keyboard) point = view->visualRect(index).center();
  // A right-click outside the selection replaces it; inside, it keeps it.
  if (!view->selectionModel()->isRowSelected(index.row(), index.parent()))
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The selection must be settled by now, because the menu's items are read from it and not from
  // the clicked index.
  ShowItemContextMenu(view, point);
}

// The handler above uses only what each item view offers, so the file list shares it.
void TfrmTarveloMain::vstFilesGetPopupMenu(QAbstractItemView* view, QPoint point, bool keyboard) {
  vstGetPopupMenu(view, point, keyboard);
}

}  // namespace tarvelo

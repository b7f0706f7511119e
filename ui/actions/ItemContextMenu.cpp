/*
 * Shows the context menu of the selected items and carries out their deletion, from the question
 * to the final report. The menu triggers one of the window's own actions or leaves the id of a
 * picked extra command in a global for the caller. A deletion checks the paths, asks, then hands a
 * shared run object to a worker thread, while the calling thread polls its counters and sets its
 * cancel flag. Outcomes are read once that work has ended. Items that have no trash can go through
 * the same deletion a second time, for good, if the user agrees.
 */
#include "ItemContextMenu.h"

#include "FormatSize.h"
#include "PropertiesDialog.h"
#include "ScanEngine.h"
#include "SizeSum.h"
#include "NameText.h"
#include "TextConv.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

namespace tarvelo {

// A pick is resolved by its position in this list, so the list must keep its order and length
// while the menu is open.
std::vector<TExtraMenuItem> ExtraMenuItems;
// Goes back to 0 at the start of ItemsContextMenu, so an extra command needs another id to be told
// from no pick.
int ExtraCommandId = 0;

namespace {

// A deletion that ends sooner never shows its dialog.
constexpr int ProgressDelayMs = 500;
constexpr int ReportLines = 20;

// A name as shown in a message: a byte that is not UTF-8 reads as U+FFFD.
QString DisplayPath(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// A root, or an entry without a name of its own, is shown by its full path.
QString ItemName(const TSelectedItem& item) {
  const TFileEntry* e = item.Entry;
  if (!e->Parent || !e->NameGiven()) return DisplayPath(ToUtf8(item.Path));
  return DisplayPath(ToUtf8(e->NameView()));
}

uint64_t ItemSize(const TSelectedItem& item) {
  return item.Entry->IsFolder() ? item.Entry->TotalSize() : item.Entry->Size();
}
uint64_t ItemFiles(const TSelectedItem& item) { return item.Entry->IsFolder() ? item.Entry->TotalFiles() : 1; }
// What removing it for good takes away: its files and folders and itself.
uint64_t ItemEntries(const TSelectedItem& item) {
  // The cast makes the whole sum 64-bit. A folder with 10 files and 3 folders gives 14.
  return item.Entry->IsFolder() ? uint64_t(item.Entry->TotalFiles()) + item.Entry->TotalFolders() + 1 : 1;
}

QMessageBox::StandardButton Ask(const TItemDialogs& dialogs, const TMessage& message) {
  return ShowMessage(dialogs.Owner, message, dialogs.MessageHook);
}

// Runs the deletion on a worker thread while a window-modal progress dialog (shown once it
// takes longer than half a second) offers Cancel. Silent: on this thread, nothing shown.
void RunWithProgress(const std::shared_ptr<TDeleteRun>& run, uint64_t entries, bool silent,
                     const TItemDialogs& dialogs) {
  if (silent) return RunDelete(*run);
  // The worker holds a reference to this local, so the function must not return before the join
  // below.
  std::atomic<bool> done{false};
  std::thread worker([run, &done] {
    RunDelete(*run);
    done = true;
  });
  const QString label = run->Recycle ? QStringLiteral("Moving to the Trash...") : QStringLiteral("Deleting...");
  QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 1000, dialogs.Owner);
  progress.setObjectName(QStringLiteral("DeleteProgress"));
  progress.setWindowTitle(QStringLiteral("Tarvelo"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(INT_MAX);  // shown below, at a time of our choosing
  // Without this call and the next, reaching the maximum would hide and reset the dialog while the
  // worker may still be finishing.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  // Cancel only raises a flag. The loop below keeps running until the worker has noticed it and
  // reported done.
  QObject::connect(&progress, &QProgressDialog::canceled, [&run] { run->Progress.Cancel = true; });
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done) return loop.quit();
    // The trash counts whole items, a permanent deletion counts removed entries: 3 of 4 items give
    // 750, 250 of 1000 entries give 250. The cap at 1 covers a folder that holds more on disk than
    // the table counted, and the max avoids a division by zero.
    const double share = run->Recycle ? double(run->ItemsDone) / double(run->Paths.size())
                                      : double(run->Progress.Removed) / double(std::max<uint64_t>(entries, 1));
    progress.setValue(int(std::min(share, 1.0) * 1000));
    if (clock.elapsed() >= ProgressDelayMs && !progress.isVisible()) progress.show();
  });
  poll.start(20);
  loop.exec();
  // Needed even though done is set: destroying a thread that was not joined ends the program.
  worker.join();
}

// One report of what stayed (with the reason) and what was gone already.
void ReportProblems(const TDeleteRun& run, const TItemDialogs& dialogs) {
  QStringList lines;
  for (const TRemoveFailure& f : run.Failures)
    lines << DisplayPath(f.Path) + QStringLiteral(": ") + QString::fromUtf8(f.Reason);
  // Taken before the items that were gone already are added, so that the headline and the icon
  // depend on real failures alone.
  const size_t failed = lines.size();
  for (size_t i = 0; i < run.Outcomes.size(); ++i)
    if (run.Outcomes[i] == TDeleteOutcome::AlreadyGone)
      lines << DisplayPath(run.Paths[i]) + QStringLiteral(": it was gone already");
  // A handled item has an outcome, so the shortfall is what a cancel left: 5 paths and 3 outcomes
  // make 2.
  const size_t left = run.Paths.size() - run.Outcomes.size();
  if (lines.isEmpty() && left == 0) return;
  QString text = failed ? (run.Recycle ? QStringLiteral("Some items could not be moved to the Trash:")
                                       : QStringLiteral("Some items could not be deleted:"))
                        : QStringLiteral("Some items were gone already:");
  if (left)
    text = (left == 1 ? QStringLiteral("Cancelled: 1 of the items was left as it was.")
                      : QStringLiteral("Cancelled: %1 of the items were left as they were.").arg(left)) +
           (lines.isEmpty() ? QString() : QStringLiteral("\n\n") + text);
  // Of 25 lines the text shows 20 and says 5 more; the details then hold all 25.
  const QStringList shown = lines.mid(0, ReportLines);
  if (!shown.isEmpty()) text += QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
  if (lines.size() > ReportLines)
    text += QStringLiteral("\n... and %1 more (see the details)").arg(lines.size() - ReportLines);
  Ask(dialogs, {failed ? QMessageBox::Warning : QMessageBox::Information, text,
                lines.size() > ReportLines ? lines.join(QLatin1Char('\n')) : QString()});
}

}  // namespace

// Entries marked as deleted give no name, yet the folder comes from the last item even if that one
// is deleted. The names can thus be empty or fewer than the items.
void GetShellItemNames(const TSelectedItems& items, const TNTFS_FILES& engine, QStringList& names, QString& folder) {
  names.clear();
  folder.clear();
  for (const TSelectedItem& item : items)
    if (!item.Entry->Deleted) names << ItemName(item);
  if (items.empty()) return;
  const TFileEntry* last = items.back().Entry;
  const std::u16string path = last->Parent ? engine.FullPath(last->Parent) : engine.FullPath(last);
  // Only a root's own path is cut at its last separator: "/srv/data" gives "/srv". For "/data" the
  // separator is at 0, and the max below keeps "/" instead of an empty text.
  const size_t slash = last->Parent ? std::u16string::npos : path.find_last_of(engine.PathSeparator);
  folder = DisplayPath(ToUtf8(slash == std::u16string::npos ? path : path.substr(0, std::max<size_t>(slash, 1))));
}

bool ItemsContextMenu(const TSelectedItems& items, const TItemDialogs& dialogs, const TItemMenuActions& actions,
                      const QPoint& screenPoint, TItemsMenuMode mode) {
  ExtraCommandId = 0;
  if (items.empty()) return false;
  // Returns before the actions are looked at, which is why ShowPropertiesSheet can pass null ones.
  // Menu mode needs all four set.
  if (mode == TItemsMenuMode::Properties) {
    TPropertiesDialog dialog(items, dialogs);
    dialog.exec();
    return true;
  }
  QMenu menu(dialogs.Owner);
  menu.setObjectName(QStringLiteral("ItemContextMenu"));
  for (const TExtraMenuItem& extra : ExtraMenuItems) {
    QAction* entry = menu.addAction(extra.Caption);
    entry->setData(extra.CommandId);
    entry->setEnabled(extra.Enabled);
  }
  if (!ExtraMenuItems.empty()) menu.addSeparator();
  const std::pair<const char*, QAction*> usual[] = {{"Open", actions.Open},
                                                    {"Move to Trash", actions.DeleteRecycle},
                                                    {"Delete Permanently", actions.DeleteNoRecycle},
                                                    {"Properties", actions.Properties}};
  // These entries are new QActions that take over only the enabled state, so a pick does nothing
  // until it is passed on to the window's action below.
  for (const auto& [caption, action] : usual) {
    QAction* entry = menu.addAction(QString::fromLatin1(caption));
    entry->setEnabled(action->isEnabled());
  }
  const QAction* picked = menu.exec(screenPoint);
  if (!picked) return true;
  const QList<QAction*> entries = menu.actions();
  const qsizetype at = entries.indexOf(const_cast<QAction*>(picked));
  if (at < qsizetype(ExtraMenuItems.size())) {
    ExtraCommandId = ExtraMenuItems[size_t(at)].CommandId;
    return false;
  }
  // Counted from the end, so the extras and their separator do not matter. With 2 extras and the
  // separator the menu has 7 entries, and a pick at 5 gives 5 - 7 + 4 = 2, Delete Permanently.
  QAction* action = usual[at - entries.size() + std::size(usual)].second;
  // Asked again because the menu ran an event loop, in which the action may have been disabled.
  if (action->isEnabled()) action->trigger();
  return true;
}

bool ShowContextMenu(const TSelectedItems& items, const TItemDialogs& dialogs, const TItemMenuActions& actions,
                     const QPoint& screenPoint) {
  return ItemsContextMenu(items, dialogs, actions, screenPoint, TItemsMenuMode::Menu);
}

void ShowPropertiesSheet(const TSelectedItems& items, const TItemDialogs& dialogs) {
  ItemsContextMenu(items, dialogs, {}, QPoint(0, 0), TItemsMenuMode::Properties);
}

QString DeleteQuestion(const TSelectedItems& items, bool recycle) {
  if (items.size() == 1)
    return (recycle ? QStringLiteral("Move \"%1\" to the Trash?") : QStringLiteral("Permanently delete \"%1\"?"))
        .arg(ItemName(items[0]));
  return (recycle ? QStringLiteral("Move these %1 items to the Trash?")
                  : QStringLiteral("Permanently delete these %1 items?"))
      .arg(items.size());
}

QString DeleteContentsText(const TSelectedItems& items, const std::function<QString(uint64_t)>& sizeText) {
  uint64_t size = 0, files = 0;
  // An item that lies in another listed folder would count twice here, so the list should hold no
  // nested items.
  for (const TSelectedItem& item : items) size = AddSizes(size, ItemSize(item)), files += ItemFiles(item);
  return QStringLiteral("%1 in %2 %3")
      .arg(sizeText(size), FormatCount(files), files == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

TDeleteReport DeleteFiles(const TSelectedItems& items, const TScannedRoot& root, bool recycle, bool confirm,
                          bool silent, const TItemDialogs& dialogs) {
  TDeleteReport report;
  if (items.empty()) return report;
  // All paths are checked before anything is removed: a single bad one stops the whole batch.
  for (const TSelectedItem& item : items)
    if (item.Path.empty() || item.Path[0] != u'/') {
      // C:\... is a relative name here: it could only reach a file by accident.
      if (!silent)
        Ask(dialogs, {QMessageBox::Warning, QStringLiteral("\"%1\" is not a path on this machine: nothing was deleted.")
                                                .arg(DisplayPath(ToUtf8(item.Path)))});
      return report;
    }
  if (confirm) {
    const TMessage question{
        recycle ? QMessageBox::Question : QMessageBox::Warning,
        DeleteQuestion(items, recycle) + QStringLiteral("\n\n") + DeleteContentsText(items, dialogs.SizeText),
        {},
        QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No};
    if (Ask(dialogs, question) != QMessageBox::Yes) return report;
  }
  // Also set when no question was asked: it says that the deletion went ahead.
  report.Confirmed = true;
  auto run = std::make_shared<TDeleteRun>();
  run->Root = root;
  run->Recycle = recycle;
  run->BeforeItem = dialogs.BeforeDeleting;
  uint64_t entries = 0;
  // The run gets its own byte copies of the paths, so the worker does not need the items. The
  // entry count only scales the progress bar.
  for (const TSelectedItem& item : items) {
    run->Paths.push_back(ToUtf8(item.Path));
    entries += ItemEntries(item);
  }
  RunWithProgress(run, entries, silent, dialogs);
  report.Outcomes = run->Outcomes;
  if (!silent) ReportProblems(*run, dialogs);

  // Items on file systems without a usable trash: for good, if the user says so.
  TSelectedItems noTrash;
  // Holds the index in items of each noTrash element. If items 0 and 3 have no trash, this is {0,
  // 3}, and the second result of the new run goes to Outcomes[3].
  std::vector<size_t> at;
  for (size_t i = 0; i < report.Outcomes.size(); ++i)
    if (report.Outcomes[i] == TDeleteOutcome::NoTrash) noTrash.push_back(items[i]), at.push_back(i);
  if (noTrash.empty() || silent) return report;
  QStringList names;
  for (const TSelectedItem& item : noTrash) names << DisplayPath(ToUtf8(item.Path));
  const TMessage offer{QMessageBox::Warning,
                       QStringLiteral("These items cannot be moved to the Trash: their file system has none.\n%1\n\n"
                                      "Delete them permanently instead?")
                           .arg(names.mid(0, ReportLines).join(QLatin1Char('\n'))),
                       names.size() > ReportLines ? names.join(QLatin1Char('\n')) : QString(),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
  if (Ask(dialogs, offer) != QMessageBox::Yes) return report;
  // The offer above was the question, so confirm is off. After a cancel this run has fewer
  // outcomes, and the items without one keep NoTrash in the report.
  const TDeleteReport forGood = DeleteFiles(noTrash, root, false, false, silent, dialogs);
  for (size_t i = 0; i < forGood.Outcomes.size(); ++i) report.Outcomes[at[i]] = forGood.Outcomes[i];
  return report;
}

}  // namespace tarvelo

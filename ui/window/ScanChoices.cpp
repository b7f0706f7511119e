/*
 * Adds two items to the Options menu and turns their state into the options of a scan. The
 * patterns have no copy in a member: the store is read afresh for each dialog and each call of
 * Options, so an accepted edit counts from the next scan on.
 */
#include "ScanChoices.h"

#include "ExclusionsDialog.h"
#include "LocalPath.h"

namespace tarvelo {

namespace {
const QString ExclusionsSection = QStringLiteral("Exclusions");
}  // namespace

TScanChoices::TScanChoices(QWidget* window, TIniStore& store, QMenu* options)
    : QObject(window), Window(window), Store(store) {
  options->addSeparator();
  // Off by default: a folder scan enters every mount below it but the kernel's file systems.
  actStayOnFileSystem = options->addAction(QStringLiteral("Stay on one file system"));
  actStayOnFileSystem->setObjectName(QStringLiteral("actStayOnFileSystem"));
  actStayOnFileSystem->setCheckable(true);
  mnuExclusions = options->addAction(QStringLiteral("Exclusions..."));
  mnuExclusions->setObjectName(QStringLiteral("mnuExclusions"));
  connect(mnuExclusions, &QAction::triggered, this, &TScanChoices::EditExclusions);
}

TScanOptions TScanChoices::Options() const {
  TScanOptions options;
  options.StayOnFileSystem = actStayOnFileSystem->isChecked();
  for (const QString& pattern : Exclusions()) options.Exclude.push_back(PathBytes(pattern));
  return options;
}

// Keys 1, 2, ... until one is missing; emptied keys (from a longer list before) are skipped.
QStringList TScanChoices::Exclusions() const {
  QStringList patterns;
  for (int i = 1;; ++i) {
    const std::optional<QString> value = Store.Value(ExclusionsSection, QString::number(i));
    if (!value) return patterns;
    if (!value->isEmpty()) patterns.append(*value);
  }
}

void TScanChoices::SetExclusions(const QStringList& patterns) {
  int i = 1;
  // With three stored patterns and two new ones, keys 1 and 2 are overwritten and the loop after
  // this empties key 3, which would otherwise still be read as a pattern.
  for (const QString& pattern : patterns) Store.SetValue(ExclusionsSection, QString::number(i++), pattern);
  for (; Store.Value(ExclusionsSection, QString::number(i)); ++i)
    Store.SetValue(ExclusionsSection, QString::number(i), {});
}

void TScanChoices::EditExclusions() {
  auto* dialog = new TExclusionsDialog(Window, Exclusions());
  // open() returns at once, so the dialog outlives this method and deletes itself when closed;
  // rejecting it leaves the store as it was.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] { SetExclusions(dialog->Patterns()); });
  dialog->open();
}

}  // namespace tarvelo

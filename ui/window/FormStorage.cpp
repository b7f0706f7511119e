/*
 * Copies window state between widgets and a TIniStore, in pairs of restore and save functions.
 * Both halves of a pair build the same keys in the same section, so a key changed in one must
 * change in the other.
 */
#include "FormStorage.h"

#include "MaxFilesBox.h"
#include "SettingsFile.h"
#include "ViewSetup.h"

#include <QHeaderView>
#include <algorithm>
#include <vector>

namespace tarvelo {

namespace {

// The key hangs on the object name: actShowTreemap gives actShowTreemap_Checked, and a renamed
// object no longer finds its stored state.
QString CheckedKey(const QObject* property) { return property->objectName() + QStringLiteral("_Checked"); }

}  // namespace

void RestoreCheckedStates(const TIniStore& store, const QList<QObject*>& properties) {
  for (QObject* property : properties)
    if (const std::optional<bool> checked = store.ReadBool(SettingsSection, CheckedKey(property)))
      property->setProperty("checked", *checked);
}

void SaveCheckedStates(TIniStore& store, const QList<QObject*>& properties) {
  for (const QObject* property : properties)
    store.WriteBool(SettingsSection, CheckedKey(property), property->property("checked").toBool());
}

void RestoreColumns(const TIniStore& store, const QString& prefix, QTreeView* view, int count) {
  QHeaderView* header = view->header();
  std::vector<int> positions;
  for (int i = 0; i < std::min(count, header->count()); ++i) {
    const QString key = prefix + QString::number(i);
    header->resizeSection(i, store.ReadInteger(SettingsSection, key + QStringLiteral("width"), header->sectionSize(i)));
    // Positions are gathered first and applied after the loop, because moving a column here would
    // shift the visual indexes that later columns use as defaults. Stored positions 2, 0, 1 show
    // column 1 first, then 2, then 0.
    positions.push_back(store.ReadInteger(SettingsSection, key + QStringLiteral("pos"), header->visualIndex(i)));
  }
  ApplyColumnPositions(view, positions);
}

void SaveColumns(TIniStore& store, const QString& prefix, const QTreeView* view, int count) {
  const QHeaderView* header = view->header();
  for (int i = 0; i < std::min(count, header->count()); ++i) {
    const QString key = prefix + QString::number(i);
    store.WriteInteger(SettingsSection, key + QStringLiteral("width"), header->sectionSize(i));
    store.WriteInteger(SettingsSection, key + QStringLiteral("pos"), header->visualIndex(i));
  }
}

void RestoreFileCapAndPage(const TIniStore& store, QComboBox* cbMaxFiles, QTabWidget* pages) {
  SelectMaxFiles(cbMaxFiles, store.ReadInteger(SettingsSection, QStringLiteral("maxfiles"), 1000));
  // The stored index knows three pages: the two views and About, which is the last tab; the
  // pages added between them are not restored.
  const int page = store.ReadInteger(SettingsSection, QStringLiteral("pageindex"), 0);
  // With five tabs a stored 2 opens tab 4, while 0 and 1 open the tabs of those numbers.
  if (page >= 0 && page <= 2 && page < pages->count()) pages->setCurrentIndex(page == 2 ? pages->count() - 1 : page);
}

void SaveFileCapAndPage(TIniStore& store, const QComboBox* cbMaxFiles, const QTabWidget* pages) {
  store.WriteInteger(SettingsSection, QStringLiteral("maxfiles"), MaxFilesValue(cbMaxFiles));
  const int current = pages->currentIndex();
  // The reverse mapping: of five tabs, 4 is stored as 2 and 1 as 1, while 3 gives -1, which leaves
  // the stored page as it was.
  const int page = current == pages->count() - 1 ? 2 : current <= 1 ? current : -1;
  if (page >= 0) store.WriteInteger(SettingsSection, QStringLiteral("pageindex"), page);
}

void RestoreSplitter(const TIniStore& store, const QString& key, QSplitter* splitter) {
  if (!splitter || splitter->count() < 2) return;
  const int lower = store.ReadInteger(SettingsSection, key, 0);
  if (lower <= 0) return;
  // The window is not laid out yet: the parts' shares are what the sizes give.
  const int total = std::max(splitter->height(), lower + 100);
  // With a height of 30 and a stored 200 the total is 300 and the sizes are 100 and 200.
  splitter->setSizes({total - lower, lower});
}

void SaveSplitter(TIniStore& store, const QString& key, const QSplitter* splitter) {
  // isVisibleTo ignores whether the window itself is shown. A hidden part has size 0, which would
  // overwrite the last real height.
  if (!splitter || splitter->count() < 2 || !splitter->widget(1)->isVisibleTo(splitter->window())) return;
  store.WriteInteger(SettingsSection, key, splitter->sizes().value(1));
}

}  // namespace tarvelo

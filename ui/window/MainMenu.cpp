/*
 * Fills the menu bar with its two menus and returns the items that are not shared actions. The
 * shared ones are added as they are, so a change to their state shows here by itself. AddItem
 * makes the others, which get no handler here: the caller connects them through TMainMenu.
 */
#include "MainMenu.h"

#include <QMenu>

namespace tarvelo {

namespace {

// The menu owns the new item. An empty shortcut text leaves it without one.
QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
  QAction* item = menu->addAction(QString::fromLatin1(caption));
  item->setObjectName(QString::fromLatin1(name));
  item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  return item;
}

}  // namespace

TMainMenu BuildMainMenu(QMenuBar* menuBar, TMainActions& a) {
  TMainMenu m{};
  QMenu* file = menuBar->addMenu(QStringLiteral("File"));
  file->addAction(a.actScan);
  m.mnuNewInstance = AddItem(file, "mnuNewInstance", "New Instance", "Ctrl+N");
  m.mnuSaveFileList = AddItem(file, "mnuSaveFileList", "Save File List", "");
  // The item exists but stays out of sight until a caller shows it.
  m.mnuSaveFileList->setVisible(false);
  file->addSeparator();
  m.mnuOpenScan = AddItem(file, "mnuOpenScan", "Open Scan...", "Ctrl+O");
  m.mnuSaveScanAs = AddItem(file, "mnuSaveScanAs", "Save Scan As...", "Ctrl+Shift+S");
  m.mnuExportFileList = AddItem(file, "mnuExportFileList", "Export File List...", "");
  m.mnuCompare = AddItem(file, "mnuCompare", "Compare With Saved Scan...", "");
  m.mnuStopComparing = AddItem(file, "mnuStopComparing", "Stop Comparing", "");
  // Both comparison items start disabled, and it is for the caller to enable them.
  m.mnuCompare->setEnabled(false);
  m.mnuStopComparing->setEnabled(false);
  file->addSeparator();
  file->addActions({a.actExplorerHere, a.actCommandPromptHere, a.actCopyPath});
  file->addSeparator();
  file->addActions({a.actDeleteRecycle, a.actDeleteNoRecycle});
  file->addSeparator();
  m.mnuDumpMftFile = AddItem(file, "mnuDumpMftFile", "Dump MFT File", "");
  file->addSeparator();
  m.mnuExit = AddItem(file, "mnuExit", "Exit", "Alt+F4");

  QMenu* options = menuBar->addMenu(QStringLiteral("Options"));
  options->addActions({a.actDisplayDynamic, a.actDisplayBytes, a.actDisplayKB, a.actDisplayMB, a.actDisplayGB});
  options->addSeparator();
  options->addActions({a.actWindowsContextMenu, a.actRunAsAdmin});
  options->addSeparator();
  options->addActions({a.actShowTreemap, a.actShowFreeSpace});
  // The menu itself is returned too, so that a caller can reach it as a whole.
  m.mnuOptions = options;
  return m;
}

}  // namespace tarvelo

#include "MainMenu.h"

#include <QMenu>

namespace tarvelo {

namespace {

QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
  QAction* item = menu->addAction(QString::fromLatin1(caption));
  item->setObjectName(QString::fromLatin1(name));
  item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  return item;
}

}  // namespace

TMainMenu BuildMainMenu(QMenuBar* MainMenu1, TMainActions& a) {
  TMainMenu m{};
  QMenu* file = MainMenu1->addMenu(QStringLiteral("File"));
  file->addAction(a.actScan);
  m.NewInstance1 = AddItem(file, "NewInstance1", "New Instance", "Ctrl+N");
  m.SaveFileList1 = AddItem(file, "SaveFileList1", "Save File List", "");
  m.SaveFileList1->setVisible(false);
  file->addSeparator();
  file->addActions({a.actExplorerHere, a.actCommandPromptHere, a.actCopyPath});
  file->addSeparator();
  file->addActions({a.actDeleteRecycle, a.actDeleteNoRecycle});
  file->addSeparator();
  m.DumpMFTFile1 = AddItem(file, "DumpMFTFile1", "Dump MFT File", "");
  file->addSeparator();
  m.Exit1 = AddItem(file, "Exit1", "Exit", "Alt+F4");

  QMenu* options = MainMenu1->addMenu(QStringLiteral("Options"));
  options->addActions({a.actDisplayDynamic, a.actDisplayBytes, a.actDisplayKB, a.actDisplayMB, a.actDisplayGB});
  options->addSeparator();
  options->addActions({a.actWindowsContextMenu, a.actRunAsAdmin});
  return m;
}

}  // namespace tarvelo

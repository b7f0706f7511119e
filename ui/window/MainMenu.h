#pragma once
// The main menu: "File" and "Options". Items bound to an action share it; the others are
// actions of their own, returned here.
#include "MainActions.h"

#include <QMenu>
#include <QMenuBar>

namespace tarvelo {

struct TMainMenu {
  QAction* mnuNewInstance;
  QAction* mnuSaveFileList;
  QAction* mnuOpenScan;
  QAction* mnuSaveScanAs;
  QAction* mnuExportFileList;
  QAction* mnuCompare;
  QAction* mnuStopComparing;
  QAction* mnuDumpMftFile;
  QAction* mnuExit;
  QMenu* mnuOptions;
};

TMainMenu BuildMainMenu(QMenuBar* menuBar, TMainActions& actions);

}  // namespace tarvelo

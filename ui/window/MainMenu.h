#pragma once
// The main menu: "File" and "Options". Items bound to an action share it; the others are
// actions of their own, returned here.
#include "MainActions.h"

#include <QMenuBar>

namespace tarvelo {

struct TMainMenu {
  QAction* NewInstance1;
  QAction* SaveFileList1;
  QAction* DumpMFTFile1;
  QAction* Exit1;
};

TMainMenu BuildMainMenu(QMenuBar* MainMenu1, TMainActions& actions);

}  // namespace tarvelo

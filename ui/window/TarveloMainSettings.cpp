// Reading the settings file at the first show and writing it when the window closes.
#include "TarveloMain.h"

#include "FormStorage.h"
#include "Relaunch.h"
#include "SettingsFile.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace tarvelo {

namespace {

// A window opened from another instance's (cascade: "X,Y", that window's frame position) would
// restore the same stored place and hide it: it goes beside it instead.
void CascadeFrom(QWidget* window, const QString& cascade) {
  const QStringList xy = cascade.split(QLatin1Char(','));
  bool okX = false, okY = false;
  const QPoint from(xy.value(0).toInt(&okX), xy.value(1).toInt(&okY));
  if (xy.size() != 2 || !okX || !okY || window->isMaximized()) return;
  const QScreen* screen = QGuiApplication::screenAt(from);
  if (!screen) screen = window->screen();
  if (screen) window->move(CascadePosition(from, window->frameGeometry().size(), screen->availableGeometry()));
}

}  // namespace

QList<QObject*> TfrmTarveloMain::StoredProperties() const {
  const TMainActions& a = *Actions;
  return {a.actDisplayBytes,      a.actDisplayDynamic,     a.actDisplayGB,  a.actDisplayKB,
          a.actDisplayMB,         a.actWindowsContextMenu, a.actRunAsAdmin, Warning.cbDontShowWarning,
          Search.rbMatchFilename, Search.rbMatchPath};
}

void TfrmTarveloMain::RestoreSettings() {
  const QString cascade = Context.CmdLine.GetCmdSwitch(CascadeSwitch);
  // A layout version below ours would mean a file from an incompatible window: skip it.
  if (appStoreINI.ReadInteger(SettingsSection, QStringLiteral("FormVersion"), 0) < 0) {
    if (!cascade.isEmpty()) CascadeFrom(this, cascade);
    return;
  }
  ApplyWindowPlacement(this, ReadWindowPlacement(appStoreINI, logicalDpiY()));
  if (!cascade.isEmpty()) CascadeFrom(this, cascade);
  RestoreCheckedStates(appStoreINI, StoredProperties());
  PlacementRestored = true;
  fstoreRestorePlacement();
}

void TfrmTarveloMain::fstoreRestorePlacement() {
  RestoreColumns(appStoreINI, QStringLiteral("col"), vst);
  RestoreColumns(appStoreINI, QStringLiteral("filescol"), vstFiles);
  RestoreFileCapAndPage(appStoreINI, Search.cbMaxFiles, PageControl1);
}

void TfrmTarveloMain::fstoreBeforeSavePlacement() {
  if (isMinimized()) showNormal();
}

void TfrmTarveloMain::fstoreSavePlacement() {
  SaveColumns(appStoreINI, QStringLiteral("col"), vst);
  SaveColumns(appStoreINI, QStringLiteral("filescol"), vstFiles);
  SaveFileCapAndPage(appStoreINI, Search.cbMaxFiles, PageControl1);
}

void TfrmTarveloMain::SaveSettings() {
  fstoreBeforeSavePlacement();
  appStoreINI.WriteInteger(SettingsSection, QStringLiteral("FormVersion"), 0);
  fstoreSavePlacement();
  if (PlacementRestored) {
    WriteWindowPlacement(appStoreINI, this, logicalDpiY());
    SaveCheckedStates(appStoreINI, StoredProperties());
  }
  SettingsSaved = true;
}

void TfrmTarveloMain::closeEvent(QCloseEvent* event) {
  if (Scanner->DeferClose()) {
    event->ignore();
    return;
  }
  SaveSettings();
  QMainWindow::closeEvent(event);
}

}  // namespace tarvelo

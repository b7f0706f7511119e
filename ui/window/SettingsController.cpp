// The settings file: read when the window is made, restored into it at its first show, stored
// when it closes, written when it goes.
#include "SettingsController.h"

#include "ColumnTable.h"
#include "FormStorage.h"
#include "ProductInfo.h"
#include "Relaunch.h"
#include "SettingsFile.h"
#include "WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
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

TSettingsController::TSettingsController(QString iniFileName) : IniFileName(std::move(iniFileName)) {
  appStoreINI.LoadFromFile(IniFileName);
}

void TSettingsController::Attach(TStoredWindow window) { W = std::move(window); }

void TSettingsController::WriteFile() { appStoreINI.SaveToFile(IniFileName); }

QString TSettingsController::MakerWebSite() const {
  return appStoreINI.ReadString(SettingsSection, QStringLiteral("MakerWebSite"), DefaultMakerWebSite);
}

QString TSettingsController::DonationWebSite() const {
  return appStoreINI.ReadString(SettingsSection, QStringLiteral("DonationWebSite"), DefaultDonationWebSite);
}

QString TSettingsController::Terminal() const {
  return appStoreINI.ReadString(SettingsSection, QStringLiteral("Terminal"), {});
}

QString TSettingsController::FileListPath() const {
  return QFileInfo(IniFileName).absoluteDir().filePath(QStringLiteral("files.txt"));
}

void TSettingsController::RestoreSettings(const QString& cascade) {
  // A layout version below ours would mean a file from an incompatible window: skip it.
  if (appStoreINI.ReadInteger(SettingsSection, QStringLiteral("FormVersion"), 0) < 0) {
    if (!cascade.isEmpty()) CascadeFrom(W.Window, cascade);
    return;
  }
  ApplyWindowPlacement(W.Window, ReadWindowPlacement(appStoreINI, W.Window->logicalDpiY()));
  if (!cascade.isEmpty()) CascadeFrom(W.Window, cascade);
  RestoreCheckedStates(appStoreINI, W.CheckedStates);
  PlacementRestored = true;
  fstoreRestorePlacement();
}

void TSettingsController::fstoreRestorePlacement() {
  // The Change columns, shown while comparing, keep no settings.
  RestoreColumns(appStoreINI, QStringLiteral("col"), W.vst, TreeChangeColumn);
  RestoreColumns(appStoreINI, QStringLiteral("filescol"), W.vstFiles, FileChangeColumn);
  RestoreFileCapAndPage(appStoreINI, W.cbMaxFiles, W.Pages);
  RestoreSplitter(appStoreINI, QStringLiteral("treemapheight"), W.Treemap);
}

void TSettingsController::fstoreBeforeSavePlacement() {
  if (W.Window->isMinimized()) W.Window->showNormal();
}

void TSettingsController::fstoreSavePlacement() {
  SaveColumns(appStoreINI, QStringLiteral("col"), W.vst, TreeChangeColumn);
  SaveColumns(appStoreINI, QStringLiteral("filescol"), W.vstFiles, FileChangeColumn);
  SaveFileCapAndPage(appStoreINI, W.cbMaxFiles, W.Pages);
  SaveSplitter(appStoreINI, QStringLiteral("treemapheight"), W.Treemap);
}

void TSettingsController::SaveSettings() {
  fstoreBeforeSavePlacement();
  appStoreINI.WriteInteger(SettingsSection, QStringLiteral("FormVersion"), 0);
  fstoreSavePlacement();
  if (PlacementRestored) {
    WriteWindowPlacement(appStoreINI, W.Window, W.Window->logicalDpiY());
    SaveCheckedStates(appStoreINI, W.CheckedStates);
  }
  SettingsSaved = true;
}

}  // namespace tarvelo

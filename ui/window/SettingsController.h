#pragma once
// The settings file: read when the window is made; the window's placement, options, columns,
// file-list cap and page restored at its first show and stored when it closes; the file written
// when the window goes. Also the addresses and the terminal that the file may name.
#include "IniStore.h"

#include <QComboBox>
#include <QList>
#include <QMainWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

namespace tarvelo {

// What the settings keep of the window.
struct TStoredWindow {
  QMainWindow* Window = nullptr;
  QList<QObject*> CheckedStates;  // actions and buttons, stored as <objectName>_Checked
  QTreeView* vst = nullptr;
  QTreeView* vstFiles = nullptr;
  QComboBox* cbMaxFiles = nullptr;
  QTabWidget* Pages = nullptr;
  QSplitter* Treemap = nullptr;  // its lower part's height is kept
};

class TSettingsController {
public:
  // Reads the file (a missing one gives the defaults).
  explicit TSettingsController(QString iniFileName);

  // The window's parts, once they exist.
  void Attach(TStoredWindow window);
  // At the first show; cascade: the position of the window that this one should open beside
  // ("X,Y"), or empty.
  void RestoreSettings(const QString& cascade);
  void SaveSettings();
  bool Saved() const { return SettingsSaved; }
  void WriteFile();

  // The maker's and the donation web pages; the file may name others than the build's.
  QString MakerWebSite() const;
  QString DonationWebSite() const;
  // The terminal that the file names (Terminal=), or empty.
  QString Terminal() const;
  // files.txt of Save File List: beside the settings file, which users can write (the program's
  // folder may be a system one).
  QString FileListPath() const;
  // The file's contents, for the parts that keep settings of their own.
  TIniStore& Store() { return appStoreINI; }

private:
  void fstoreRestorePlacement();
  void fstoreBeforeSavePlacement();
  void fstoreSavePlacement();

  QString IniFileName;
  TIniStore appStoreINI;
  TStoredWindow W;
  bool PlacementRestored = false;
  bool SettingsSaved = false;
};

}  // namespace tarvelo

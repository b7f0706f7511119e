#pragma once
// The settings of the main window that are not its placement: column widths and positions
// of both views, the file-list cap, the page, and the checked state of ten options.
#include "IniStore.h"

#include <QComboBox>
#include <QTabWidget>
#include <QSplitter>
#include <QTreeView>

namespace tarvelo {

// Each is an action or a button with a "checked" property, stored as <objectName>_Checked.
// Setting it from the file does not run its handler.
void RestoreCheckedStates(const TIniStore& store, const QList<QObject*>& properties);
void SaveCheckedStates(TIniStore& store, const QList<QObject*>& properties);

// <prefix><index>width and <prefix><index>pos for the first count columns by index (the
// others, shown only now and then, keep their place after them). A value that is no number
// leaves that column as it is; an empty one reads as 0.
void RestoreColumns(const TIniStore& store, const QString& prefix, QTreeView* view, int count);
void SaveColumns(TIniStore& store, const QString& prefix, const QTreeView* view, int count);

// maxfiles (default 1000) and pageindex (0 to 2, default 0; others are ignored).
void RestoreFileCapAndPage(const TIniStore& store, QComboBox* cbMaxFiles, QTabWidget* pages);
void SaveFileCapAndPage(TIniStore& store, const QComboBox* cbMaxFiles, const QTabWidget* pages);

// The height of a splitter's lower part in pixels, under key; kept only while that part shows.
void RestoreSplitter(const TIniStore& store, const QString& key, QSplitter* splitter);
void SaveSplitter(TIniStore& store, const QString& key, const QSplitter* splitter);

}  // namespace tarvelo

#pragma once
// The window's own pictures, drawn as SVG and rendered at the size asked for.
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace tarvelo {

// name: "logo", "warning", "donate", "other-software".
QPixmap Picture(const QString& name, int size);
// The tree's small pictures: 0 a folder, 1 a system folder, 2 the scan root.
QList<QIcon> FolderImages();
// The badges of folders whose contents are missing: 0 not scanned, 1 could not be read.
QList<QIcon> FolderMarkImages();

}  // namespace tarvelo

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

}  // namespace tarvelo

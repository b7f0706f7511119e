/*
 * Does nothing when the current theme already has a "folder" icon; otherwise it adds the installed
 * icon folders to Qt's search paths and selects the first theme found from a fixed list.
 */
#include "IconTheme.h"

#include <QIcon>
#include <QStandardPaths>

namespace tarvelo {

void EnsureIconTheme() {
  if (!QIcon::fromTheme(QStringLiteral("folder")).isNull()) return;
  // Platforms without a desktop theme (offscreen, bare X) search only Qt's resources.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory))
    if (!paths.contains(folder)) paths.append(folder);
  QIcon::setThemeSearchPaths(paths);
  // In order of preference. A theme counts as installed when its index.theme is found; if none is,
  // the theme name stays unchanged.
  for (const char* name : {"Adwaita", "breeze", "Tango", "gnome", "hicolor"}) {
    const QString theme = QLatin1String(name);
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("icons/") + theme + QStringLiteral("/index.theme"))
            .isEmpty())
      continue;
    QIcon::setThemeName(theme);
    return;
  }
}

}  // namespace tarvelo

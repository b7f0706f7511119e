/*
 * Renders the SVG pictures from the program's resources, either into a pixmap of a given size or
 * as icon lists whose order is the index callers use.
 */
#include "Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace tarvelo {

QPixmap Picture(const QString& name, int size) {
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // The pixmap is allocated in device pixels: size 16 at ratio 1.5 gives 24 by 24. The ratio is
  // set only after painting, so the renderer fills all of them.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
  QPainter painter(&pixmap);
  renderer.render(&painter);
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

namespace {

QList<QIcon> Images(std::initializer_list<const char*> names) {
  QList<QIcon> images;
  for (const char* name : names) images.append(QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name))));
  return images;
}

}  // namespace

QList<QIcon> FolderImages() { return Images({"folder", "folder-system", "scan-root"}); }

QList<QIcon> FolderMarkImages() {
  return Images({"mark-not-scanned", "mark-unreadable", "mark-other-fs", "mark-excluded"});
}

}  // namespace tarvelo

#include "SizeChoices.h"

#include "ColumnTable.h"

namespace tarvelo {

TSizeChoices::TSizeChoices(QWidget* window, QMenu* options) : QObject(window) {
  options->addSeparator();
  QMenu* sizes = options->addMenu(QStringLiteral("Sizes"));
  sizes->setObjectName(QStringLiteral("mnuSizes"));
  auto* group = new QActionGroup(this);
  const auto add = [&](const char* name, const QString& text) {
    QAction* a = sizes->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    group->addAction(a);
    return a;
  };
  actSizesApparent = add("actSizesApparent", QStringLiteral("Apparent"));
  actSizesOnDisk = add("actSizesOnDisk", QStringLiteral("On Disk"));
  actSizesApparent->setChecked(true);
  actLinksOnce = options->addAction(QStringLiteral("Count hard links once"));
  actLinksOnce->setObjectName(QStringLiteral("actLinksOnce"));
  actLinksOnce->setCheckable(true);
}

void FollowMeasureInSort(QHeaderView* header, int diskColumn, bool onDisk) {
  const int section = header->sortIndicatorSection();
  const int wanted = onDisk ? diskColumn : SizeColumn;
  if ((section == SizeColumn || section == diskColumn) && section != wanted)
    header->setSortIndicator(wanted, header->sortIndicatorOrder());
}

}  // namespace tarvelo
